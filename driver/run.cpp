#include "driver/run.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "io/reserve.h"
#include "driver/station.h"
#include "driver/stations.h"
#include "driver/usage.h"
#include "driver/writer.h"
#include "geometry/plane.h"
#include "geometry/trig.h"
#include "io/about.h"
#include "io/number.h"
#include "io/platform.h"
#include "io/reader.h"
#include "io/utf.h"

namespace driver {

namespace {

const char* const usage_text = CLOTHOID_USAGE;

// The names of arguments 2 to 6 in messages.
const char* const arg_names[] = {"A", "L1", "L2", "pitch", "width"};

// The arguments of a run, checked.
struct args {
    const char* path;  // the reference-point file
    double a;          // |A|
    double curve;      // +1 when A is positive, -1 when negative
    double l1;
    double l2;
    double pch;        // the pitch, 1 for one of 0 or below
    double wid;        // the width in drawing units (times 1000)
};

// Why a run stops before its point list is complete: its exit status and
// what it says.  The checks decide and return one; run() alone prints it.
struct refusal {
    int status = status_rejected;
    std::string out;              // the line for standard output, or ""
    std::string err;              // the message for standard error, after "clothoid: ", or ""
    const char* fixed = nullptr;  // a message for standard error written as it stands, asking for no memory
};

// A check's value, or the refusal that stops the run.
template <class T>
using or_refusal = std::variant<T, refusal>;

// A refusal with a message on standard error ("" for a silent one).
refusal refused(std::string err, int status = status_rejected)
{
    return {status, "", std::move(err), nullptr};
}

// A file that cannot be opened: the line the CAD host has always read on
// standard output, and the system's reason beside it on standard error.
refusal cannot_open(const char* path, const std::string& why)
{
    return {status_rejected, "cannot open : " + std::string(path), "cannot open " + std::string(path) + ": " + why,
            nullptr};
}

void say(std::FILE* err, const std::string& text)
{
    std::fputs(io::message_bytes("clothoid: " + io::shown(text) + "\n").c_str(), err);
}

// Prints what a refusal says: the line for the CAD host first.
void print(const refusal& r, std::FILE* out, std::FILE* err)
{
    if (!r.out.empty()) {
        std::fputs(io::message_bytes(r.out + "\n").c_str(), out);
        std::fflush(out);
    }
    if (!r.err.empty()) {
        say(err, r.err);
    }
    if (r.fixed != nullptr) {
        std::fputs(r.fixed, err);
    }
}

// The note of a run that waits for a file another run or program holds.
io::wait_note waiting_for(const char* path, std::FILE* err)
{
    return [path, err](long holder) {
        say(err, "waiting for " + std::string(path) + ", which another run or program holds" +
                     (holder != 0 ? " (process " + std::to_string(holder) + ")" : ""));
    };
}

// The shortest text that reads back as v, for messages.
std::string show(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Gap from x to the next double towards +infinity: the smallest step by
// which a station at x can advance.
double gap_up(double x)
{
    return std::nextafter(x, INFINITY) - x;
}

// The message for a station whose point leaves the range of a double on the
// way (the point itself, or the tangent angle that leads to it).
std::string beyond(double l)
{
    return "the point at station " + show(l) + " cannot be computed within the range of a double";
}

// L1 and L2 on either side of 0, compared by sign: their product can round
// to 0 (-1e-200 times 1e-200).  A zero of either sign is on neither side.
bool opposite_signs(double l1, double l2)
{
    return (l1 < 0.0 && l2 > 0.0) || (l1 > 0.0 && l2 < 0.0);
}

bool finite(point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Arguments 2 to 6 as numbers, in this order; more than six are ignored.
or_refusal<std::array<double, 5>> to_numbers(char** argv)
{
    std::array<double, 5> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        const io::number n = io::to_number(io::number_text(argv[i + 2]));
        if (n.overflow) {
            return refused(std::string(arg_names[i]) + " " + argv[i + 2] + " is beyond the range of a double");
        }
        v[i] = n.value;
    }
    return v;
}

// The checks of the values that the silent checks let through, with their
// messages, in this order.
std::optional<refusal> in_range(const args& g, char** argv)
{
    // The station loop adds the pitch until it reaches L2.  It gets there
    // only if every addition moves the station, that is if the pitch is more
    // than half the gap between neighbouring doubles at every station; the
    // widest gap lies at the station of largest magnitude, L1 or the double
    // just below L2.
    const double gap = std::fmax(gap_up(g.l1), gap_up(std::nextafter(g.l2, -INFINITY)));
    if (!(g.pch > gap / 2.0)) {
        return refused("pitch " + std::string(argv[5]) + " is too small to advance the station between " +
                       show(g.l1) + " and " + show(g.l2) + " (it must exceed " + show(gap / 2.0) + ")");
    }
    if (!std::isfinite(g.wid)) {
        return refused("width " + std::string(argv[6]) +
                       " is beyond the range of a double in drawing units (times 1000)");
    }
    // The clothoid's radius is A^2/L: beyond about 1.3e154, or below
    // 2^-537.5 (about 1.572e-162, where the square rounds to 0), the square
    // of A leaves the range of a double.  (Between that and 1.5e-154 it is
    // subnormal, and the clothoid routine keeps the points' digits by taking
    // the tangent angle from L/A.)
    if (!std::isfinite(g.a * g.a) || g.a * g.a == 0.0) {
        return refused("A " + std::string(argv[2]) + " is out of range: its square leaves the range of a double");
    }
    return std::nullopt;
}

// The arguments of a command line of at least six, or the refusal of the
// first one rejected (the checks after the numbers' range, up to the
// pitch, are silent; those of in_range come after them).
or_refusal<args> to_args(char** argv)
{
    const or_refusal<std::array<double, 5>> n = to_numbers(argv);
    if (const refusal* r = std::get_if<refusal>(&n)) {
        return *r;
    }
    const std::array<double, 5>& v = std::get<0>(n);
    args g = {argv[1], v[0], 1.0, v[1], v[2], v[3], v[4] * 1000.0};
    if (g.a == 0.0) {
        return refusal{};
    }
    if (g.a < 0.0) {
        g.curve = -1.0;
        g.a = -1.0 * g.a;
    }
    if (opposite_signs(g.l1, g.l2) || g.l1 >= g.l2) {
        return refusal{};
    }
    if (g.pch <= 0.0) {
        g.pch = 1.0;
    }
    if (std::optional<refusal> r = in_range(g, argv)) {
        return std::move(*r);
    }
    return g;
}

// The fault of the counting line of one keyword, or "" when it has none.
std::string hp_fault(const char* keyword, const io::hp_line& line)
{
    const std::string quoted = std::string("\"") + keyword + "\"";
    if (!line.seen) {
        return "no " + quoted + " line";
    }
    if (line.values < 2) {
        return "the " + quoted + " line has " + std::to_string(line.values) +
               (line.values == 1 ? " value" : " values") + ", two are needed (y x)";
    }
    if (!line.overflow.empty()) {
        return "the " + quoted + " value " + line.overflow + " is beyond the range of a double";
    }
    return "";
}

// The reference points of the file into the frame of the run, or the
// refusal when the file cannot be read or its points cannot be used.
or_refusal<frame> to_frame(const args& g, const io::wait_note& note)
{
    io::ref_reader reader;
    std::string why;
    const io::read_status read = io::read_ref_file(g.path, reader, &why, note);
    if (read == io::read_status::cannot_open) {
        return cannot_open(g.path, why);
    }
    if (read == io::read_status::read_error) {
        return refused("cannot read " + std::string(g.path) + ": " + why);
    }
    const double hp1x = reader.hp1().x;
    const double hp1y = reader.hp1().y;
    const double hp2x = reader.hp2().x;
    const double hp2y = reader.hp2().y;
    std::string fault = hp_fault("hp1", reader.hp1());
    if (fault.empty()) {
        fault = hp_fault("hp2", reader.hp2());
    }
    if (fault.empty() && (!std::isfinite(hp2x - hp1x) || !std::isfinite(hp2y - hp1y))) {
        fault = "the \"hp1\" and \"hp2\" points are too far apart for a double";
    }
    if (!fault.empty()) {
        return refused(std::string(g.path) + ": " + fault);
    }
    const double pi = trig::atan2(0.0, -1.0);
    const double hp_angle = geometry::polar_of(hp2x - hp1x, hp2y - hp1y).a;
    return frame{g.a, g.curve, g.wid, pi, hp1x, hp1y, hp_angle};
}

// The line before the first station: the start point of the clothoid in
// the drawing, unless L1 is 0 (when it is the first station's own point).
std::optional<point> start_point(const args& g, const frame& f)
{
    if (g.l1 == 0.0) {
        return std::nullopt;
    }
    const geometry::point p = geometry::carry_out(f.hp_angle, f.hp1x, f.hp1y, 0.0, 0.0);
    return point{p.y, p.x};
}

// Memory refused once temp.txt is open (what the run needs is had before,
// so only the messages' few bytes are left to ask for): the messages
// themselves are then written without asking for any.
const char* const no_memory_after_open = "clothoid: out of memory; temp.txt is incomplete\n";
const char* const no_memory = "clothoid: out of memory; temp.txt is as it was\n";

// The point list of the run into temp.txt of folder ("" for the current
// one); the refusal when it is not complete.
std::optional<refusal> write_points(const args& g, const frame& f, const std::string& folder, std::FILE* err)
{
    const placer placing(f);
    // The stations of largest magnitude are L1 and L2; a point of theirs
    // that leaves the range of a double shows before anything is written.
    for (const double l : {g.l1, g.l2}) {
        if (!finite(placing.at(l))) {
            return refused(beyond(l));
        }
    }
    // All the memory of the writing, had before temp.txt is emptied (a
    // refusal here throws std::bad_alloc: status 1, run() says so).
    point_writer out;
    station_loop loop(placing, stations(g.l1, g.l2, g.pch), spread_for((g.l2 - g.l1) / g.pch + 1.0), out);
    const std::string path = folder.empty() ? "temp.txt" : folder + "/temp.txt";
    // The first chunks are formatted while the file is opened (and the
    // system frees the old list's blocks); a refused open stops them.
    loop.start(start_point(g, f));
    if (!out.open(path.c_str(), waiting_for("temp.txt", err))) {
        return cannot_open("temp.txt", out.error());
    }
    try {
        const loop_end end = loop.write();
        if (!out.close()) {
            return refused("cannot write temp.txt: " + out.error(), status_incomplete);
        }
        if (end.lost_at) {
            return refused(beyond(*end.lost_at) + "; temp.txt holds the " + std::to_string(end.written) +
                               " lines before it",
                           status_incomplete);
        }
    } catch (const std::bad_alloc&) {
        // out's destructor closes the file
        return refusal{status_incomplete, "", "", no_memory_after_open};
    }
    return std::nullopt;
}

// The run of a command line of at least six arguments: the refusal of the
// first check that stops it, or none when the point list is complete.
std::optional<refusal> run_checked(char** argv, const std::string& folder, std::FILE* err)
{
    const or_refusal<args> g = to_args(argv);
    if (const refusal* r = std::get_if<refusal>(&g)) {
        return *r;
    }
    const args& a = std::get<args>(g);
    const or_refusal<frame> f = to_frame(a, waiting_for(a.path, err));
    if (const refusal* r = std::get_if<refusal>(&f)) {
        return *r;
    }
    return write_points(a, std::get<frame>(f), folder, err);
}

}  // namespace

int run(int argc, char** argv, const std::string& folder, std::FILE* out, std::FILE* err)
{
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        return io::print_usage(usage_text, out);
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        return io::print_version("clothoid", out);
    }
    if (!io::hold_reserve()) {
        std::fputs(no_memory, err);
        return status_rejected;
    }
    try {
        if (argc < 7) {
            say(err, "6 arguments are needed, " + std::to_string(argc < 1 ? 0 : argc - 1) + " given");
            std::fputs(usage_text, err);
            return status_rejected;
        }
        const std::optional<refusal> r = run_checked(argv, folder, err);
        if (!r) {
            return status_ok;
        }
        try {
            print(*r, out, err);
        } catch (const std::bad_alloc&) {
            std::fputs(r->status == status_incomplete ? no_memory_after_open : no_memory, err);
        }
        return r->status;
    } catch (const std::bad_alloc&) {
        std::fputs(no_memory, err);
        return status_rejected;
    }
}

}  // namespace driver
