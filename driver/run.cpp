#include "driver/run.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "io/about.h"
#include "io/number.h"
#include "io/platform.h"
#include "io/reader.h"
#include "driver/station.h"
#include "driver/stations.h"
#include "driver/usage.h"
#include "driver/writer.h"
#include "geometry/trig.h"
#include "geometry/geometry.h"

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

void say(const std::string& text)
{
    std::fputs(io::message_bytes("clothoid: " + text + "\n").c_str(), stderr);
}

// A file that cannot be opened: the line the CAD host has always read on
// standard output, and the system's reason beside it on standard error.
void cannot_open(const char* path, const std::string& why)
{
    std::printf("cannot open : %s\n", io::message_bytes(path).c_str());
    std::fflush(stdout);
    say("cannot open " + std::string(path) + ": " + why);
}

// The note of a run that waits for a file another run or program holds.
io::wait_note waiting_for(const char* path)
{
    return [path](long holder) {
        say("waiting for " + std::string(path) + ", which another run or program holds" +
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
bool to_numbers(char** argv, double (&v)[5])
{
    for (int i = 0; i < 5; ++i) {
        const io::number n = io::to_number(io::number_text(argv[i + 2]));
        if (n.overflow) {
            say(std::string(arg_names[i]) + " " + argv[i + 2] + " is beyond the range of a double");
            return false;
        }
        v[i] = n.value;
    }
    return true;
}

// The checks of the values that the silent checks let through, with their
// messages, in this order.
bool in_range(const args& g, char** argv)
{
    // The station loop adds the pitch until it reaches L2.  It gets there
    // only if every addition moves the station, that is if the pitch is more
    // than half the gap between neighbouring doubles at every station; the
    // widest gap lies at the station of largest magnitude, L1 or the double
    // just below L2.
    const double gap = std::fmax(gap_up(g.l1), gap_up(std::nextafter(g.l2, -INFINITY)));
    if (!(g.pch > gap / 2.0)) {
        say("pitch " + std::string(argv[5]) + " is too small to advance the station between " + show(g.l1) +
            " and " + show(g.l2) + " (it must exceed " + show(gap / 2.0) + ")");
        return false;
    }
    if (!std::isfinite(g.wid)) {
        say("width " + std::string(argv[6]) + " is beyond the range of a double in drawing units (times 1000)");
        return false;
    }
    // The clothoid's radius is A^2/L: beyond about 1.3e154, or below
    // 2^-537.5 (about 1.572e-162, where the square rounds to 0), the square
    // of A leaves the range of a double.  (Between that and 1.5e-154 it is
    // subnormal, and the clothoid routine keeps the points' digits by taking
    // the tangent angle from L/A.)
    if (!std::isfinite(g.a * g.a) || g.a * g.a == 0.0) {
        say("A " + std::string(argv[2]) + " is out of range: its square leaves the range of a double");
        return false;
    }
    return true;
}

// The arguments of a command line of at least six; none when one is
// rejected (the first checks, up to the pitch, are silent).
std::optional<args> to_args(char** argv)
{
    double v[5];
    if (!to_numbers(argv, v)) {
        return std::nullopt;
    }
    args g = {argv[1], v[0], 1.0, v[1], v[2], v[3], v[4] * 1000.0};
    if (g.a == 0.0) {
        return std::nullopt;
    }
    if (g.a < 0.0) {
        g.curve = -1.0;
        g.a = -1.0 * g.a;
    }
    if (opposite_signs(g.l1, g.l2) || g.l1 >= g.l2) {
        return std::nullopt;
    }
    if (g.pch <= 0.0) {
        g.pch = 1.0;
    }
    if (!in_range(g, argv)) {
        return std::nullopt;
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

// The reference points of the file into the frame of the run; none when
// the file cannot be read or its points cannot be used.
std::optional<frame> to_frame(const args& g)
{
    io::ref_reader reader;
    std::string why;
    const io::read_status read = io::read_ref_file(g.path, reader, &why, waiting_for(g.path));
    if (read == io::read_status::cannot_open) {
        cannot_open(g.path, why);
        return std::nullopt;
    }
    if (read == io::read_status::read_error) {
        say("cannot read " + std::string(g.path) + ": " + why);
        return std::nullopt;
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
        say(std::string(g.path) + ": " + fault);
        return std::nullopt;
    }
    const double pi = trig::atan2(0.0, -1.0);
    const double hp_angle = geometry::pola(hp2x - hp1x, hp2y - hp1y);
    return frame{g.a, g.curve, g.wid, pi, hp1x, hp1y, hp_angle};
}

// The start point (unless L1 is 0), then the stations of the loop; the
// loop stops at the first station whose point cannot be computed or whose
// line cannot be written.
loop_end write_stations(const args& g, const frame& f, station_loop& loop, point_writer& out)
{
    long long start = 0;
    if (g.l1 != 0.0) {
        geometry::lw_henkan(f.hp_angle, f.hp1x, f.hp1y, 0.0, 0.0);
        out.write(geometry::henkan.y, geometry::henkan.x);
        start = 1;
    }
    loop_end end = loop.write(out);
    end.written += start;
    return end;
}

// Memory refused once temp.txt is open (what the run needs is had before,
// so only the messages' few bytes are left to ask for): the messages
// themselves are then written without asking for any.
const char* const no_memory_after_open = "clothoid: out of memory; temp.txt is incomplete\n";
const char* const no_memory = "clothoid: out of memory; temp.txt is as it was\n";

// The point list of the run, and the run's status.
int write_points(const args& g, const frame& f)
{
    const placer placing(f);
    // The stations of largest magnitude are L1 and L2; a point of theirs
    // that leaves the range of a double shows before anything is written.
    for (const double l : {g.l1, g.l2}) {
        if (!finite(placing.at(l))) {
            say(beyond(l));
            return status_rejected;
        }
    }
    // All the memory of the writing, had before temp.txt is emptied (a
    // refusal here throws std::bad_alloc: status 1, run() says so).
    point_writer out;
    station_loop loop(placing, stations(g.l1, g.l2, g.pch), spread_for((g.l2 - g.l1) / g.pch + 1.0));
    if (!out.open("temp.txt", waiting_for("temp.txt"))) {
        cannot_open("temp.txt", out.error());
        return status_rejected;
    }
    try {
        const loop_end end = write_stations(g, f, loop, out);
        if (!out.close()) {
            say("cannot write temp.txt: " + out.error());
            return status_incomplete;
        }
        if (end.lost_at) {
            say(beyond(*end.lost_at) + "; temp.txt holds the " + std::to_string(end.written) + " lines before it");
            return status_incomplete;
        }
    } catch (const std::bad_alloc&) {
        std::fputs(no_memory_after_open, stderr);  // out's destructor closes the file
        return status_incomplete;
    }
    return status_ok;
}

int run_checked(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        return io::print_usage(usage_text);
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        return io::print_version("clothoid");
    }
    if (argc < 7) {
        say("6 arguments are needed, " + std::to_string(argc < 1 ? 0 : argc - 1) + " given");
        std::fputs(usage_text, stderr);
        return status_rejected;
    }
    const std::optional<args> g = to_args(argv);
    if (!g) {
        return status_rejected;
    }
    const std::optional<frame> f = to_frame(*g);
    if (!f) {
        return status_rejected;
    }
    return write_points(*g, *f);
}

}  // namespace

int run(int argc, char** argv)
{
    try {
        return run_checked(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs(no_memory, stderr);
        return status_rejected;
    }
}

}  // namespace driver
