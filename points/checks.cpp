#include "points/checks.h"

#include <cmath>
#include <string>
#include <utility>

#include "geometry/plane.h"
#include "io/format.h"

namespace points {

const char* const arg_names[5] = {"A", "L1", "L2", "pitch", "width"};

refusal refused(std::string err, int status)
{
    refusal r;
    r.status = status;
    r.err = std::move(err);
    return r;
}

namespace {

// A refusal the tool makes without a word (its CAD host reads the status),
// with what it is for other callers.
refusal silent(std::string what)
{
    refusal r;
    r.quiet = std::move(what);
    return r;
}

// Gap from x to the next double towards +infinity: the smallest step by
// which a station at x can advance.
double gap_up(double x)
{
    return std::nextafter(x, INFINITY) - x;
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

const char* const too_far = "the \"hp1\" and \"hp2\" points are too far apart for a double";

bool too_far_apart(const reference& r)
{
    return !std::isfinite(r.hp2x - r.hp1x) || !std::isfinite(r.hp2y - r.hp1y);
}

// The fault of a value of a keyword's point given as a number, or "".
std::string value_fault(const char* keyword, double v)
{
    const std::string quoted = std::string("\"") + keyword + "\"";
    if (std::isnan(v)) {
        return "the " + quoted + " value nan is not a number";
    }
    if (!std::isfinite(v)) {
        return "the " + quoted + " value " + io::shortest(v) + " is beyond the range of a double";
    }
    return "";
}

}  // namespace

refusal beyond_range(int i, std::string_view text)
{
    return refused(std::string(arg_names[i]) + " " + std::string(text) + " is beyond the range of a double");
}

or_refusal<args> check(const std::array<double, 5>& v, const std::array<std::string_view, 5>& texts)
{
    args g = {v[0], 1.0, v[1], v[2], v[3], v[4] * 1000.0};
    if (g.a == 0.0) {
        return silent("A is 0");
    }
    if (g.a < 0.0) {
        g.curve = -1.0;
        g.a = -1.0 * g.a;
    }
    if (opposite_signs(g.l1, g.l2)) {
        return silent("L1 " + std::string(texts[1]) + " and L2 " + std::string(texts[2]) +
                      " lie on either side of 0");
    }
    if (g.l1 >= g.l2) {
        return silent("L1 " + std::string(texts[1]) + " is not below L2 " + std::string(texts[2]));
    }
    if (g.pch <= 0.0) {
        g.pch = 1.0;
    }
    // The station loop adds the pitch until it reaches L2.  It gets there
    // only if every addition moves the station, that is if the pitch is more
    // than half the gap between neighbouring doubles at every station; the
    // widest gap lies at the station of largest magnitude, L1 or the double
    // just below L2.
    const double gap = std::fmax(gap_up(g.l1), gap_up(std::nextafter(g.l2, -INFINITY)));
    if (!(g.pch > gap / 2.0)) {
        return refused("pitch " + std::string(texts[3]) + " is too small to advance the station between " +
                       io::shortest(g.l1) + " and " + io::shortest(g.l2) + " (it must exceed " +
                       io::shortest(gap / 2.0) + ")");
    }
    if (!std::isfinite(g.wid)) {
        return refused("width " + std::string(texts[4]) +
                       " is beyond the range of a double in drawing units (times 1000)");
    }
    // The clothoid's radius is A^2/L: beyond about 1.3e154, or below
    // 2^-537.5 (about 1.572e-162, where the square rounds to 0), the square
    // of A leaves the range of a double.  (Between that and 1.5e-154 it is
    // subnormal, and the clothoid routine keeps the points' digits by taking
    // the tangent angle from L/A.)
    if (!std::isfinite(g.a * g.a) || g.a * g.a == 0.0) {
        return refused("A " + std::string(texts[0]) + " is out of range: its square leaves the range of a double");
    }
    return g;
}

refusal cannot_open(const char* path, const std::string& why)
{
    refusal r;
    r.out = "cannot open : " + std::string(path);
    r.err = "cannot open " + std::string(path) + ": " + why;
    r.what = cause::cannot_open;
    return r;
}

or_refusal<reference> reference_of(const io::ref_reader& reader, std::string_view path)
{
    const reference r = {reader.hp1().y, reader.hp1().x, reader.hp2().y, reader.hp2().x};
    std::string fault = hp_fault("hp1", reader.hp1());
    if (fault.empty()) {
        fault = hp_fault("hp2", reader.hp2());
    }
    if (fault.empty() && too_far_apart(r)) {
        fault = too_far;
    }
    if (!fault.empty()) {
        return refused(path.empty() ? fault : std::string(path) + ": " + fault);
    }
    return r;
}

or_refusal<reference> read_reference(const char* path, const io::wait_note& note)
{
    io::ref_reader reader;
    std::string why;
    const io::read_status read = io::read_ref_file(path, reader, &why, note);
    if (read == io::read_status::cannot_open) {
        return cannot_open(path, why);
    }
    if (read == io::read_status::read_error) {
        refusal r = refused("cannot read " + std::string(path) + ": " + why);
        r.what = cause::cannot_read;
        return r;
    }
    return reference_of(reader, path);
}

or_refusal<reference> given_reference(const reference& r)
{
    const std::pair<const char*, double> values[] = {
        {"hp1", r.hp1y}, {"hp1", r.hp1x}, {"hp2", r.hp2y}, {"hp2", r.hp2x}};
    for (const auto& [keyword, v] : values) {
        std::string fault = value_fault(keyword, v);
        if (!fault.empty()) {
            return refused(std::move(fault));
        }
    }
    if (too_far_apart(r)) {
        return refused(too_far);
    }
    return r;
}

frame frame_of(const args& g, const reference& r)
{
    const double hp_angle = geometry::polar_of(r.hp2x - r.hp1x, r.hp2y - r.hp1y).a;
    return frame{g.a, g.curve, g.wid, r.hp1x, r.hp1y, hp_angle};
}

std::string beyond(double l)
{
    return "the point at station " + io::shortest(l) + " cannot be computed within the range of a double";
}

or_refusal<std::monostate> ends_in_range(const args& g, const placer& placing)
{
    for (const double l : {g.l1, g.l2}) {
        if (!finite(placing.at(l))) {
            refusal r = refused(beyond(l));
            return r;
        }
    }
    return std::monostate{};
}

}  // namespace points
