#include "driver/run.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/number.h"
#include "driver/reader.h"
#include "driver/station.h"
#include "driver/usage.h"
#include "driver/version.h"
#include "driver/writer.h"
#include "geometry/geometry.h"

namespace driver {

namespace {

const char* const usage_text = CLOTHOID_USAGE;

// The names of arguments 2 to 6 in messages.
const char* const arg_names[] = {"A", "L1", "L2", "pitch", "width"};

void say(const std::string& text)
{
    std::fputs(("clothoid: " + text + "\n").c_str(), stderr);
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

// Reports a fault of the reference-point file.
int bad_file(const char* path, const std::string& what)
{
    say(std::string(path) + ": " + what);
    return status_rejected;
}

// Checks the counting line of one keyword.
bool hp_ok(const char* path, const char* keyword, const hp_line& line)
{
    if (!line.seen) {
        bad_file(path, std::string("no \"") + keyword + "\" line");
        return false;
    }
    if (line.values < 2) {
        bad_file(path, std::string("the \"") + keyword + "\" line has " + std::to_string(line.values) +
                           (line.values == 1 ? " value" : " values") + ", two are needed (y x)");
        return false;
    }
    if (!line.overflow.empty()) {
        bad_file(path, std::string("the \"") + keyword + "\" value " + line.overflow +
                           " is beyond the range of a double");
        return false;
    }
    return true;
}

}  // namespace

int run(int argc, char** argv)
{
    // The usage text and the version succeed only if they reach their reader.
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(usage_text, stdout);
        return std::fflush(stdout) == 0 ? status_ok : status_rejected;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("clothoid " CLOTHOID_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? status_ok : status_rejected;
    }
    if (argc < 7) {
        say("6 arguments are needed, " + std::to_string(argc < 1 ? 0 : argc - 1) + " given");
        std::fputs(usage_text, stderr);
        return status_rejected;
    }

    const double zero = 0.0;
    const double pi = std::atan2(0.0, -1.0);

    // Arguments 2 to 6, in this order; more than six are ignored.
    double v[5];
    for (int i = 0; i < 5; ++i) {
        const number n = to_number(argv[i + 2]);
        if (n.overflow) {
            say(std::string(arg_names[i]) + " " + argv[i + 2] + " is beyond the range of a double");
            return status_rejected;
        }
        v[i] = n.value;
    }
    double a = v[0];
    const double l1 = v[1];
    const double l2 = v[2];
    double pch = v[3];
    const double wid = v[4] * 1000.0;

    // The argument checks, silent, in this order.
    if (a == 0.0) {
        return status_rejected;
    }
    double curve = 1.0;
    if (a < 0.0) {
        curve = -1.0;
        a = -1.0 * a;
    }
    if (opposite_signs(l1, l2)) {
        return status_rejected;
    }
    if (l1 >= l2) {
        return status_rejected;
    }
    if (pch <= 0.0) {
        pch = 1.0;
    }

    // The station loop adds the pitch until it reaches L2.  It gets there
    // only if every addition moves the station, that is if the pitch is more
    // than half the gap between neighbouring doubles at every station; the
    // widest gap lies at the station of largest magnitude, L1 or the double
    // just below L2.
    const double gap = std::fmax(gap_up(l1), gap_up(std::nextafter(l2, -INFINITY)));
    if (!(pch > gap / 2.0)) {
        say("pitch " + std::string(argv[5]) + " is too small to advance the station between " + show(l1) + " and " +
            show(l2) + " (it must exceed " + show(gap / 2.0) + ")");
        return status_rejected;
    }
    if (!std::isfinite(wid)) {
        say("width " + std::string(argv[6]) + " is beyond the range of a double in drawing units (times 1000)");
        return status_rejected;
    }
    // The clothoid's radius is A^2/L: beyond about 1.3e154, or below about
    // 1e-162, the square of A leaves the range of a double.  (Between 1e-162
    // and 1.5e-154 it is subnormal, and the clothoid routine keeps the
    // points' digits by taking the tangent angle from L/A.)
    if (!std::isfinite(a * a) || a * a == 0.0) {
        say("A " + std::string(argv[2]) + " is out of range: its square leaves the range of a double");
        return status_rejected;
    }

    // The reference points.
    const char* path = argv[1];
    ref_reader reader;
    std::string why;
    const read_status read = read_ref_file(path, reader, &why);
    if (read == read_status::cannot_open) {
        std::printf("cannot open : %s\n", path);
        return status_rejected;
    }
    if (read == read_status::read_error) {
        say("cannot read " + std::string(path) + ": " + why);
        return status_rejected;
    }
    if (!hp_ok(path, "hp1", reader.hp1()) || !hp_ok(path, "hp2", reader.hp2())) {
        return status_rejected;
    }
    const double hp1x = reader.hp1().x;
    const double hp1y = reader.hp1().y;
    const double hp2x = reader.hp2().x;
    const double hp2y = reader.hp2().y;
    if (!std::isfinite(hp2x - hp1x) || !std::isfinite(hp2y - hp1y)) {
        return bad_file(path, "the \"hp1\" and \"hp2\" points are too far apart for a double");
    }

    const frame f = {a, curve, wid, pi, hp1x, hp1y, geometry::pola(hp2x - hp1x, hp2y - hp1y)};
    const placer placing(f);

    // The stations of largest magnitude are L1 and L2; a point of theirs
    // that leaves the range of a double shows before anything is written.
    for (const double l : {l1, l2}) {
        if (!finite(placing.at(l))) {
            say(beyond(l));
            return status_rejected;
        }
    }

    point_writer out;
    if (!out.open("temp.txt")) {
        std::printf("cannot open : temp.txt\n");
        return status_rejected;
    }

    long long written = 0;
    bool lost = false;
    double lost_at = 0.0;
    auto station = [&](double l) {
        const point p = placing.at(l);
        if (!finite(p)) {
            lost = true;
            lost_at = l;
            return false;
        }
        out.write(p.y, p.x);
        ++written;
        // After a failed write (a full disk) the rest of the run is of no use.
        return !out.failed();
    };

    if (l1 != 0.0) {
        geometry::lw_henkan(f.hp_angle, hp1x, hp1y, zero, zero);
        out.write(geometry::henkan.y, geometry::henkan.x);
        ++written;
    }
    double l = l1;
    bool going = true;
    while (going && l < l2) {
        going = station(l);
        l = l + pch;
    }
    if (going) {
        station(l2);
    }

    const bool closed = out.close();
    if (!closed) {
        say("cannot write temp.txt: " + out.error());
        return status_incomplete;
    }
    if (lost) {
        say(beyond(lost_at) + "; temp.txt holds the " + std::to_string(written) + " lines before it");
        return status_incomplete;
    }
    return status_ok;
}

}  // namespace driver
