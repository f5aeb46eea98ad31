#include "driver/run.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "driver/stations.h"
#include "driver/usage.h"
#include "driver/writer.h"
#include "io/about.h"
#include "io/number.h"
#include "io/platform.h"
#include "io/read.h"
#include "io/reader.h"
#include "io/reserve.h"
#include "io/utf.h"
#include "points/checks.h"
#include "points/place.h"

namespace driver {

namespace {

const char* const usage_text = CLOTHOID_USAGE;

using points::or_refusal;
using points::refusal;
using points::refused;

// The arguments of a run, checked.
struct args {
    const char* path;  // the reference-point file
    points::args v;    // the numbers
};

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

// The notes of a run that waits for a file: one that another run or
// program holds, and a reference-point file (a FIFO, a device) that has
// not ended.
io::wait_note waiting_for(const char* path, std::FILE* err)
{
    io::wait_note note;
    note.held = [path, err](long holder) { say(err, io::waiting_for_holder(path, holder)); };
    note.unended = [path, err] { say(err, io::waiting_to_end(path)); };
    return note;
}

// Arguments 2 to 6 as numbers, in this order; more than six are ignored.
or_refusal<std::array<double, 5>> to_numbers(char** argv)
{
    std::array<double, 5> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        const io::number n = io::to_number(io::number_text(argv[i + 2]));
        if (n.overflow) {
            return points::beyond_range(static_cast<int>(i), argv[i + 2]);
        }
        v[i] = n.value;
    }
    return v;
}

// The arguments of a command line of at least six, or the refusal of the
// first one rejected (points::check, after the numbers' range).
or_refusal<args> to_args(char** argv)
{
    const or_refusal<std::array<double, 5>> n = to_numbers(argv);
    if (const refusal* r = std::get_if<refusal>(&n)) {
        return *r;
    }
    const or_refusal<points::args> v =
        points::check(std::get<0>(n), {argv[2], argv[3], argv[4], argv[5], argv[6]});
    if (const refusal* r = std::get_if<refusal>(&v)) {
        return *r;
    }
    return args{argv[1], std::get<points::args>(v)};
}

// The reference points of the file into the frame of the run, or the
// refusal when the file cannot be read or its points cannot be used.
or_refusal<frame> to_frame(const args& g, const io::wait_note& note)
{
    const or_refusal<points::reference> r = points::read_reference(g.path, note);
    if (const refusal* no = std::get_if<refusal>(&r)) {
        return *no;
    }
    return points::frame_of(g.v, std::get<points::reference>(r));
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
    // A point of L1 or L2 that leaves the range of a double shows before
    // anything is written.
    const or_refusal<std::monostate> ends = points::ends_in_range(g.v, placing);
    if (const refusal* r = std::get_if<refusal>(&ends)) {
        return *r;
    }
    // All the memory of the writing, had before temp.txt is emptied (a
    // refusal here throws std::bad_alloc: status 1, run() says so).
    point_writer out;
    station_loop loop(placing, stations(g.v.l1, g.v.l2, g.v.pch), spread_for((g.v.l2 - g.v.l1) / g.v.pch + 1.0), out);
    const std::string path = folder.empty() ? "temp.txt" : folder + "/temp.txt";
    // The first chunks are formatted while the file is opened (and the
    // system frees the old list's blocks); a refused open stops them.
    const points::first_line first = points::start_point(f, g.v.l1);
    loop.start(first.given ? std::optional<point>(first.p) : std::nullopt);
    if (!out.open(path.c_str(), waiting_for("temp.txt", err))) {
        return points::cannot_open("temp.txt", out.error());
    }
    try {
        const loop_end end = loop.write();
        if (!out.close()) {
            return refused("cannot write temp.txt: " + out.error(), status_incomplete);
        }
        if (end.lost_at) {
            return refused(points::beyond(*end.lost_at) + "; temp.txt holds the " + std::to_string(end.written) +
                               " lines before it",
                           status_incomplete);
        }
    } catch (const std::bad_alloc&) {
        // out's destructor closes the file
        refusal r = refused("", status_incomplete);
        r.fixed = no_memory_after_open;
        return r;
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

// The fault of a command line of fewer than six arguments: an option the
// tool does not have, or the count.  (With six, the first is the
// reference-point file whatever it looks like.)
std::string command_line_fault(int argc, char** argv)
{
    if (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0' && !(argv[1][1] >= '0' && argv[1][1] <= '9')) {
        return "unknown option " + std::string(argv[1]);
    }
    return "6 arguments are needed, " + std::to_string(argc < 1 ? 0 : argc - 1) + " given";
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
            say(err, command_line_fault(argc, argv));
            std::fputs("Try 'clothoid --help' for more information.\n", err);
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
