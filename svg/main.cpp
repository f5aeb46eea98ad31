// clothoid-svg: draws point lists of the clothoid tool together with their
// reference-point file as an SVG picture, in the orientation a CAD user
// sees: the first number of each line (y) across, to the right, and the
// second (x) upwards.  The start point hp1 is a ring, the direction of the
// initial tangent (from hp1 towards hp2) an arrow, every point a dot, and
// every point list one line.
//
// The parts: lists/read.h reads the point lists, thin.h leaves out what no
// pixel shows as they are read, layout.h places everything, draw.h writes
// the SVG through writer.h into the file of lists/output.h, text.h makes
// any text fit for it.

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "io/platform.h"
#include "lists/command.h"
#include "lists/output.h"
#include "lists/read.h"
#include "svg/draw.h"
#include "svg/layout.h"
#include "svg/picture.h"
#include "svg/thin.h"
#include "svg/usage.h"
#include "svg/writer.h"

namespace {

const lists::program tool = {"clothoid-svg", CLOTHOID_SVG_USAGE};

struct options {
    lists::command_line cmd;
    std::string title;
    bool equal = false;
    bool every_point = false;
};

// Reads the command line into opt; returns "" or the fault.
std::string parse(int argc, char** argv, options& opt)
{
    const std::string fault =
        lists::parse(argc, argv, {{"-t", true}, {"--equal", false}, {"--every-point", false}}, opt.cmd);
    for (const auto& [name, value] : opt.cmd.given) {
        if (name == "-t") {
            opt.title = value;
        } else if (name == "--equal") {
            opt.equal = true;
        } else {
            opt.every_point = true;
        }
    }
    return fault;
}

// Every point of the list in path, onto the scratch file of l, as two
// doubles each: --every-point draws them all, in memory that does not grow
// with their number.
bool spool(const std::string& path, svg::point_list& l, svg::picture& pic)
{
    errno = 0;
    l.spool.reset(io::scratch_file(), std::fclose);
    if (!l.spool) {
        tool.complain("cannot make a scratch file for the points of " + path + ": " + io::error_reason(errno));
        return false;
    }
    bool written = true;
    const std::string fault = lists::read_list(
        path,
        [&](svg::dot d) {
            pic.box.add(d);
            const double both[2] = {d.h, d.v};
            written = written && std::fwrite(both, sizeof both, 1, l.spool.get()) == 1;
            ++l.spooled;
        },
        tool.waiting_for(path));
    if (!fault.empty()) {
        tool.complain(fault);
        return false;
    }
    errno = 0;
    if (!written || std::fflush(l.spool.get()) != 0) {
        tool.complain("cannot write a scratch file for the points of " + path + ": " +
                      io::error_reason(errno != 0 ? errno : EIO));
        return false;
    }
    return true;
}

// Reads the files named on the command line into pic.
bool read_files(const options& opt, svg::picture& pic)
{
    const std::string ref_fault = lists::read_ref(opt.cmd.ref, pic.hp1, pic.hp2, tool.waiting_for(opt.cmd.ref));
    if (!ref_fault.empty()) {
        tool.complain(ref_fault);
        return false;
    }
    pic.box = svg::bounds(pic.hp1);
    for (const lists::list_arg& arg : opt.cmd.lists) {
        svg::point_list l{arg.label, {}, {}};
        if (opt.every_point) {
            if (!spool(arg.path, l, pic)) {
                return false;
            }
            pic.lists.push_back(std::move(l));
            continue;
        }
        svg::thinner thin(l, pic);
        const std::string fault = lists::read_list(
            arg.path,
            [&](svg::dot d) {
                pic.box.add(d);
                thin.add(d);
            },
            tool.waiting_for(arg.path));
        if (!fault.empty()) {
            tool.complain(fault);
            return false;
        }
        thin.finish();
        pic.lists.push_back(std::move(l));
    }
    return true;
}

// Writes the picture onto standard output or into out_path.
bool write(const svg::picture& pic, const svg::layout& lay, const std::string& out_path)
{
    lists::output_file out(out_path);
    if (!tool.open(out)) {
        return false;
    }
    svg::writer w(out.stream());
    const std::string fault = svg::draw(pic, lay, w);
    if (!fault.empty()) {
        tool.complain(fault);
        return false;  // an output file of -o stays as it was
    }
    w.finish();
    return tool.finish(out, w.fault());
}

int svg_main(const options& opt)
{
    svg::picture pic;
    pic.title = opt.title;
    pic.equal = opt.equal;
    pic.fineness = opt.every_point ? svg::every_point : svg::fine_detail;
    if (!read_files(opt, pic)) {
        return 1;
    }
    const std::optional<svg::layout> lay = svg::lay_out(pic);
    if (!lay) {
        tool.complain("the points lie too far apart for a double: no scale fits them");
        return 1;
    }
    if (!lay->warning.empty()) {
        tool.complain(lay->warning);
    }
    return write(pic, *lay, opt.cmd.out_path) ? 0 : 1;
}

int guarded_main(int argc, char** argv)
{
    return tool.run(argc, argv, parse, svg_main);
}

}  // namespace

CLOTHOID_MAIN(guarded_main)
