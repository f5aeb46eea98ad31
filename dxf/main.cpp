// clothoid-dxf: writes point lists of the clothoid tool together with their
// reference points as a DXF drawing, which every CAD program imports.  The
// first number of each line (y) becomes DXF X, across; the second (x)
// becomes DXF Y, upwards: the drawing shows the points as the CAD drawing
// that the tool works for does.  Each list is one polyline on a layer of
// its own; hp1 and hp2 are points on the layer "hp1-hp2", with the line
// from hp1 to hp2 (the initial tangent).
//
// The points go into the drawing as they are read, so a list of any length
// takes no more memory than a short one.  The command line, the reading of
// the files and the output file that is replaced only when complete are
// those both drawing programs share (lists/command.h, lists/read.h,
// lists/output.h); dxf/writer.h writes the DXF text and dxf/names.h its
// layer names and units.  A label too long for a layer name is refused
// before the drawing is begun.

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/platform.h"
#include "dxf/names.h"
#include "dxf/usage.h"
#include "dxf/writer.h"
#include "lists/command.h"
#include "lists/dot.h"
#include "lists/output.h"
#include "lists/read.h"

namespace {

// The layer of the reference points and the initial tangent.
constexpr std::string_view ref_layer = "hp1-hp2";

// The colours of the lists' layers, in turn: red, blue, green, magenta,
// cyan, yellow.  The reference points are black on white (7).
constexpr int list_colours[] = {1, 5, 3, 6, 4, 2};

const lists::program tool = {"clothoid-dxf", CLOTHOID_DXF_USAGE};

struct options {
    lists::command_line cmd;
    bool points = false;
    std::optional<int> units;
};

// Reads the command line into opt; returns "" or the fault.
std::string parse(int argc, char** argv, options& opt)
{
    const std::string fault = lists::parse(argc, argv, {{"--points", false}, {"--units", true}}, opt.cmd);
    if (!fault.empty()) {
        return fault;
    }
    for (const auto& [name, value] : opt.cmd.given) {
        if (name == "--points") {
            opt.points = true;
        } else {
            opt.units = dxf::unit_code(value);
            if (!opt.units) {
                return "unknown unit " + value + " (one of " + dxf::unit_names() + ")";
            }
        }
    }
    return "";
}

// Layer names compared as DXF readers compare them: without regard to the
// case of ASCII letters.
bool same_name(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The layer table: 0, which every drawing has, the reference points' layer,
// and each list's, once for lists of the same name.
std::vector<dxf::layer> layers_of(const std::vector<std::string>& names)
{
    std::vector<dxf::layer> layers = {{"0", 7}, {std::string(ref_layer), 7}};
    std::size_t colour = 0;
    for (const std::string& name : names) {
        bool known = false;
        for (const dxf::layer& l : layers) {
            known = known || same_name(l.name, name);
        }
        if (!known) {
            layers.push_back({name, list_colours[colour++ % std::size(list_colours)]});
        }
    }
    return layers;
}

dxf::xy at(lists::dot d)
{
    return {d.h, d.v};
}

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One point list as a polyline on layer, written as it is read.  With
// points, a point at each vertex as well: no other entity may stand among a
// polyline's vertices, so the points wait on a scratch file until the
// polyline ends.
bool write_list(dxf::writer& w, const std::string& path, const std::string& layer, bool points)
{
    std::unique_ptr<std::FILE, file_closer> scratch;
    if (points) {
        errno = 0;
        scratch.reset(io::scratch_file());
        if (!scratch) {
            tool.complain("cannot make a scratch file for the points of " + path + ": " + io::error_reason(errno));
            return false;
        }
    }
    dxf::writer marks(scratch.get());
    w.begin_polyline(layer);
    const std::string fault = lists::read_list(
        path,
        [&](lists::dot d) {
            w.vertex(layer, at(d));
            if (points) {
                marks.point(layer, at(d));
            }
        },
        tool.waiting_for(path));
    if (!fault.empty()) {
        tool.complain(fault);
        return false;
    }
    w.end_polyline(layer);
    if (points) {
        marks.flush();
        if (!marks.fault().empty()) {
            tool.complain("cannot write a scratch file for the points of " + path + ": " + marks.fault());
            return false;
        }
        w.copy(scratch.get());
    }
    return true;
}

// Writes the drawing onto standard output or into the file of -o.
bool write(const options& opt, lists::dot hp1, lists::dot hp2)
{
    std::vector<std::string> names;
    for (const lists::list_arg& l : opt.cmd.lists) {
        names.push_back(dxf::layer_name(l.label));
        if (names.back().size() > dxf::layer_name_max) {
            tool.complain("the label " + l.label + " is too long for a layer name: " +
                          std::to_string(names.back().size()) + " bytes in UTF-8, DXF readers take at most " +
                          std::to_string(dxf::layer_name_max) + " (as many letters of ASCII, " +
                          std::to_string(dxf::layer_name_max / 2) + " of Greek or Cyrillic, " +
                          std::to_string(dxf::layer_name_max / 3) + " of Chinese)");
            return false;
        }
    }
    lists::output_file out(opt.cmd.out_path);
    if (!tool.open(out)) {
        return false;
    }
    dxf::writer w(out.stream());
    w.header(opt.units);
    w.tables(layers_of(names));
    w.begin_entities();
    w.point(ref_layer, at(hp1));
    w.point(ref_layer, at(hp2));
    w.line(ref_layer, at(hp1), at(hp2));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!write_list(w, opt.cmd.lists[i].path, names[i], opt.points)) {
            return false;  // an output file of -o stays as it was
        }
    }
    w.finish();
    return tool.finish(out, w.fault());
}

int dxf_main(const options& opt)
{
    lists::dot hp1{};
    lists::dot hp2{};
    const std::string ref_fault = lists::read_ref(opt.cmd.ref, hp1, hp2, tool.waiting_for(opt.cmd.ref));
    if (!ref_fault.empty()) {
        tool.complain(ref_fault);
        return 1;
    }
    return write(opt, hp1, hp2) ? 0 : 1;
}

int guarded_main(int argc, char** argv)
{
    return tool.run(argc, argv, parse, dxf_main);
}

}  // namespace

CLOTHOID_MAIN(guarded_main)
