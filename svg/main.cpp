// clothoid-svg: draws point lists of the clothoid tool together with their
// reference-point file as an SVG picture, in the orientation a CAD user
// sees: the first number of each line (y) across, to the right, and the
// second (x) upwards.  The start point hp1 is a ring, the direction of the
// initial tangent (from hp1 towards hp2) an arrow, every point a dot, and
// every point list one line.
//
// The parts: lists.h reads the point lists, thin.h leaves out what no
// pixel shows as they are read, layout.h places everything, draw.h writes
// the SVG through writer.h into output.h's file, text.h makes any text fit
// for it.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "driver/platform.h"
#include "driver/reader.h"
#include "driver/version.h"
#include "svg/draw.h"
#include "svg/layout.h"
#include "svg/lists.h"
#include "svg/output.h"
#include "svg/picture.h"
#include "svg/thin.h"
#include "svg/usage.h"
#include "svg/writer.h"

namespace {

const char* const usage_text = CLOTHOID_SVG_USAGE;

void complain(const std::string& text)
{
    std::fputs(driver::message_bytes("clothoid-svg: " + text + "\n").c_str(), stderr);
}

int usage_fault(const std::string& text)
{
    complain(text);
    std::fputs(usage_text, stderr);
    return 1;
}

struct list_arg {
    std::string path;
    std::string label;
};

struct options {
    std::string out_path;  // "" for standard output
    std::string title;
    bool equal = false;
    bool every_point = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;  // the reference-point file, then the lists
    std::vector<std::optional<std::string>> labels;  // of -l, for each file
};

bool looks_like_option(const std::string& a)
{
    return a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9');
}

// Reads the command line into opt; returns "" or the fault.
std::string parse(int argc, char** argv, options& opt)
{
    bool ended = false;
    std::optional<std::string> label;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (ended || !looks_like_option(a)) {
            opt.files.push_back(a);
            // -l LABEL goes to the next point list, which is never the first file.
            opt.labels.push_back(opt.files.size() > 1 ? std::move(label) : std::nullopt);
            if (opt.files.size() > 1) {
                label.reset();
            }
        } else if (a == "--") {
            ended = true;
        } else if (a == "-h" || a == "--help") {
            opt.help = true;
            return "";
        } else if (a == "--version") {
            opt.version = true;
            return "";
        } else if (a == "--equal") {
            opt.equal = true;
        } else if (a == "--every-point") {
            opt.every_point = true;
        } else if (a == "-o" || a == "-t" || a == "-l") {
            if (i + 1 >= argc) {
                return "option " + a + " needs a value";
            }
            const std::string value = argv[++i];
            if (a == "-o") {
                opt.out_path = value;
            } else if (a == "-t") {
                opt.title = value;
            } else {
                label = value;
            }
        } else {
            return "unknown option " + a;
        }
    }
    if (label) {
        return "-l " + *label + " is not followed by a point list";
    }
    if (opt.files.size() < 2) {
        return "a reference-point file and at least one point list are needed";
    }
    return "";
}

// The file and label of a point list given as LIST, LIST=LABEL or after -l.
list_arg list_of(const std::string& arg, const std::optional<std::string>& label)
{
    if (label) {
        return {arg, *label};
    }
    std::error_code ec;
    const auto eq = arg.rfind('=');
    if (eq == std::string::npos || std::filesystem::exists(driver::file_path(arg.c_str()), ec)) {
        return {arg, arg};
    }
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

bool hp_usable(const std::string& path, const char* keyword, const driver::hp_line& line)
{
    if (!line.seen || line.values < 2 || !line.overflow.empty()) {
        complain(path + ": no usable \"" + keyword + " Y X\" line");
        return false;
    }
    return true;
}

// Reads the files named on the command line into pic.
bool read_files(const options& opt, svg::picture& pic)
{
    const std::string& ref = opt.files[0];
    driver::ref_reader reader;
    std::string why;
    const driver::read_status read = driver::read_ref_file(ref.c_str(), reader, &why);
    if (read != driver::read_status::ok) {
        complain(read == driver::read_status::read_error ? "cannot read " + ref + ": " + why : svg::open_fault(ref));
        return false;
    }
    if (!hp_usable(ref, "hp1", reader.hp1()) || !hp_usable(ref, "hp2", reader.hp2())) {
        return false;
    }
    pic.hp1 = {reader.hp1().y, reader.hp1().x};
    pic.hp2 = {reader.hp2().y, reader.hp2().x};
    pic.box = svg::bounds(pic.hp1);
    for (std::size_t i = 1; i < opt.files.size(); ++i) {
        const list_arg arg = list_of(opt.files[i], opt.labels[i]);
        svg::point_list l{arg.label, {}, {}};
        svg::thinner thin(l, pic);
        const std::string fault = svg::read_list(arg.path, [&](svg::dot d) {
            pic.box.add(d);
            thin.add(d);
        });
        if (!fault.empty()) {
            complain(fault);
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
    svg::output_file out(out_path);
    if (!out.open()) {
        complain(out.fault());
        return false;
    }
    svg::writer w(out.stream());
    svg::draw(pic, lay, w);
    w.finish();
    if (!out.finish(w.fault())) {
        complain(out.fault());
        return false;
    }
    return true;
}

int svg_main(int argc, char** argv)
{
    // A closed pipe or a file-size limit on the output is a failed write,
    // reported as such.
    driver::write_errors_not_signals();
    options opt;
    const std::string fault = parse(argc, argv, opt);
    if (opt.help || opt.version) {
        // Succeeds only if the text reaches its reader.
        std::fputs(opt.help ? usage_text : CLOTHOID_VERSION_TEXT("clothoid-svg"), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!fault.empty()) {
        return usage_fault(fault);
    }
    svg::picture pic;
    pic.title = opt.title;
    pic.equal = opt.equal;
    pic.fineness = opt.every_point ? svg::every_point : svg::fine_detail;
    if (!read_files(opt, pic)) {
        return 1;
    }
    const std::optional<svg::layout> lay = svg::lay_out(pic);
    if (!lay) {
        complain("the points lie too far apart for a double: no scale fits them");
        return 1;
    }
    return write(pic, *lay, opt.out_path) ? 0 : 1;
}

}  // namespace

CLOTHOID_MAIN(svg_main)
