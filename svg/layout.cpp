#include "svg/layout.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <string>
#include <utility>

namespace svg {

namespace {

constexpr double pad = 14.0;         // pixels between the points and the frame
constexpr double long_side = 560.0;  // pixels of the longer side of the points
constexpr double narrowest = 160.0;  // a narrower side gets widened ...
constexpr double widened = 280.0;    // ... towards this many pixels
constexpr int max_ticks = 40;
constexpr double note_row = 16.0;    // pixels of the row of the note below the plot

// The extent of the data along one axis.
struct extent {
    double mid;     // the middle of the points
    double spread;  // hi - lo, infinite when it overflows
    double least;   // the least spread that can be drawn here
};

extent extent_of(double lo, double hi)
{
    const double spread = hi - lo;
    const double least = std::max(min_spread, std::max(std::fabs(lo), std::fabs(hi)) * min_relative_spread);
    return {lo + spread / 2.0, spread, least};
}

double widest(const std::vector<tick>& ticks)
{
    double w = 0.0;
    for (const tick& t : ticks) {
        w = std::max(w, label_width(t.label, label_size));
    }
    return w;
}

// The ticks across, their positions from the plot's left edge: 90 pixels
// apart or more, as far apart as their labels need (labels of many digits
// or an exponent would run into each other).
std::vector<tick> across_ticks(const layout& lay)
{
    std::vector<tick> out;
    round_number s = round_step(90.0 / lay.kh);
    for (int tries = 0; tries < 8; ++tries) {
        out.clear();
        const double n0 = std::ceil(lay.hmin / s.value);
        for (int i = 0; i < max_ticks; ++i) {
            const double at = ((n0 + i) * s.value - lay.hmin) * lay.kh;
            if (at > lay.pw + 1e-9) {
                break;
            }
            out.push_back({at, tick_label(static_cast<std::int64_t>(n0) + i, s)});
        }
        if (widest(out) + label_gap <= s.value * lay.kh) {
            break;
        }
        s = round_step(s.value * 1.5);  // the next round number
    }
    return out;
}

std::vector<tick> upward_ticks(const layout& lay)
{
    std::vector<tick> out;
    const round_number s = round_step(70.0 / lay.kv);
    const double n0 = std::floor(lay.vmax / s.value);
    for (int i = 0; i < max_ticks; ++i) {
        const double at = lay.sy((n0 - i) * s.value);
        if (at > lay.top + lay.ph + 1e-9) {
            break;
        }
        out.push_back({at, tick_label(static_cast<std::int64_t>(n0) - i, s)});
    }
    return out;
}

}  // namespace

double label_width(const std::string& text, double px)
{
    double em = 0.0;
    for (const char c : text) {
        em += c >= '0' && c <= '9' ? 0.64 : c == '.' ? 0.37 : c == '-' ? 0.44 : c == 'e' ? 0.62 : c == '+' ? 0.84 : 0.9;
    }
    return em * px;
}

namespace {

// 10 to the power e, the double nearest it.  The decimal text "1e<e>" is
// read by the correctly rounded conversion: pow(10, e) is not correctly
// rounded everywhere (mingw-w64's is off by units in the last place for
// most e), and ticks a last bit apart need the exact step.
double power_of_ten(int e)
{
    const std::string text = "1e" + std::to_string(e);
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

}  // namespace

round_number round_step(double raw)
{
    int e = static_cast<int>(std::floor(std::log10(raw)));
    for (const int m : {1, 2, 5, 10}) {
        if (m * power_of_ten(e) >= raw * (1 - 1e-12)) {
            if (m == 10) {
                ++e;
                return {1, e, power_of_ten(e)};
            }
            return {m, e, m * power_of_ten(e)};
        }
    }
    return {1, e + 1, power_of_ten(e + 1)};
}

double round_floor(double raw)
{
    const double mag = power_of_ten(static_cast<int>(std::floor(std::log10(raw))));
    double best = mag;
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * mag <= raw * (1 + 1e-12)) {
            best = m * mag;
        }
    }
    return best;
}

std::string tick_label(std::int64_t n, round_number s)
{
    const std::int64_t whole = n * s.m;
    if (whole == 0) {
        return s.e < 0 && s.e >= -6 ? "0." + std::string(static_cast<std::size_t>(-s.e), '0') : "0";
    }
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    const std::string sign = whole < 0 ? "-" : "";
    const int ndigits = static_cast<int>(digits.size());
    if (s.e >= -6 && ndigits + s.e <= 15) {
        if (s.e >= 0) {
            return sign + digits + std::string(static_cast<std::size_t>(s.e), '0');
        }
        const std::size_t decimals = static_cast<std::size_t>(-s.e);
        if (digits.size() <= decimals) {
            digits.insert(0, decimals + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - decimals, 1, '.');
        return sign + digits;
    }
    const std::string mantissa = digits.size() > 1 ? digits.substr(0, 1) + "." + digits.substr(1) : digits;
    return sign + mantissa + "e" + std::to_string(ndigits - 1 + s.e);
}

namespace {

// The spreads to draw: a spread too small to draw shows as a point, and an
// axis along which the points do not spread gets the other axis's spread.
std::pair<double, double> drawn_spreads(const extent& eh, const extent& ev)
{
    const bool show_h = eh.spread >= eh.least;
    const bool show_v = ev.spread >= ev.least;
    if (!show_h && !show_v) {
        const double d = std::max({1.0, eh.least, ev.least});
        return {d, d};
    }
    if (!show_h) {
        return {std::max(ev.spread, eh.least), ev.spread};
    }
    if (!show_v) {
        return {eh.spread, std::max(eh.spread, ev.least)};
    }
    return {eh.spread, ev.spread};
}

// One scale for both axes, the longer side long_side pixels, unless that
// makes the narrow side narrower than narrowest: then the narrow axis gets
// a round multiple of that scale, bringing it towards widened.
void set_scales(layout& lay, double dh, double dv, bool equal)
{
    const double k = long_side / std::max(dh, dv);
    const double ratio = std::max(dh, dv) / std::min(dh, dv);  // may be infinite
    lay.kh = k;
    lay.kv = k;
    lay.stretch = 1.0;
    if (!equal && long_side / ratio < narrowest) {
        lay.stretch = round_floor(std::min(ratio * widened / long_side, 1e300));
        if (dh < dv) {
            lay.kh = k * lay.stretch;
        } else {
            lay.kv = k * lay.stretch;
        }
    }
}

// The direction of the initial tangent as the tool takes it: from hp1
// towards hp2, the x axis when they coincide.  Halved where the difference
// overflows, and brought near 1 before it is scaled and after.
void set_tangent(layout& lay, const picture& pic)
{
    double ah = pic.hp2.h - pic.hp1.h;
    double av = pic.hp2.v - pic.hp1.v;
    if (!std::isfinite(ah) || !std::isfinite(av)) {
        ah = pic.hp2.h / 2.0 - pic.hp1.h / 2.0;
        av = pic.hp2.v / 2.0 - pic.hp1.v / 2.0;
    }
    const double big = std::max(std::fabs(ah), std::fabs(av));
    if (big == 0.0) {
        ah = 0.0;
        av = 1.0;
    } else {
        ah = ah / big * lay.kh;
        av = av / big * lay.kv;
        // Near 1 once more: the scales can be as large as 1e300.
        const double scaled = std::max(std::fabs(ah), std::fabs(av));
        ah = ah / scaled;
        av = av / scaled;
    }
    const double len = length(ah, av);
    lay.th = ah / len;
    lay.tv = -av / len;
}

std::string shortest(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

// What the picture and the program say of axes along which the points
// spread, but by less than can be drawn there: they are drawn at one place.
void set_notes(layout& lay, const extent& eh, const extent& ev)
{
    std::string spreads;
    std::string least;
    for (const auto& [e, axis] : {std::pair{eh, "across"}, std::pair{ev, "upwards"}}) {
        if (e.spread > 0.0 && e.spread < e.least) {
            spreads += (spreads.empty() ? "" : ", ") + shortest(e.spread) + " " + axis;
            least += (least.empty() ? "" : ", ") + shortest(e.least) + " " + axis;
        }
    }
    if (!spreads.empty()) {
        lay.note = "spread too small to draw: " + spreads;
        lay.warning = "the points spread by " + spreads + ", less than a picture can show (" + least +
                      "): they are drawn at one place";
    }
}

}  // namespace

// An axis's scale is long_side / max(dh, dv) or, widened, at most half
// long_side over its own spread (set_scales: the stretch is at most half
// the ratio of the spreads), and never widened when equal; the spread
// drawn is at least the points' spread and at least the least spread that
// can be drawn there (drawn_spreads).  Both grow with the points.
scales max_scales(const bounds& box, bool equal)
{
    const extent eh = extent_of(box.hmin, box.hmax);
    const extent ev = extent_of(box.vmin, box.vmax);
    const double dh = std::max(eh.spread, eh.least);
    const double dv = std::max(ev.spread, ev.least);
    if (equal) {
        const double k = long_side / std::max(dh, dv);
        return {k, k};
    }
    return {long_side / dh, long_side / dv};
}

std::optional<layout> lay_out(const picture& pic)
{
    // The lists and hp1 (hp2 only gives the direction and may lie far away).
    const bounds& b = pic.box;
    const extent eh = extent_of(b.hmin, b.hmax);
    const extent ev = extent_of(b.vmin, b.vmax);
    if (!std::isfinite(eh.spread) || !std::isfinite(ev.spread)) {
        return std::nullopt;
    }
    const auto [dh, dv] = drawn_spreads(eh, ev);
    layout lay{};
    set_scales(lay, dh, dv, pic.equal);
    lay.pw = dh * lay.kh + 2 * pad;
    lay.ph = dv * lay.kv + 2 * pad;
    lay.hmin = eh.mid - dh / 2.0 - pad / lay.kh;
    lay.vmax = ev.mid + dv / 2.0 + pad / lay.kv;
    // With spreads of at least min_relative_spread of the coordinates, a
    // tick step (a sixth of the plot or more) is at least 1e-13 of them, so
    // the tick numbers stay far below 2^53, where doubles count integers.
    const double hmax = lay.hmin + lay.pw / lay.kh;
    const double vmin = lay.vmax - lay.ph / lay.kv;
    if (!std::isfinite(hmax - lay.hmin) || !std::isfinite(lay.vmax - vmin)) {
        return std::nullopt;
    }

    lay.top = pic.title.empty() ? margin_top : margin_top_titled;
    lay.vticks = upward_ticks(lay);
    lay.hticks = across_ticks(lay);
    // Room for the widest label left of the plot, right-aligned beside it
    // and clear of the axis title, and for half the widest across, which
    // is centred on its tick; the legend clear of the last label across.
    const double across_half = widest(lay.hticks) / 2.0;
    lay.left = std::max({margin_left, axis_title_room + widest(lay.vticks) + label_gap, across_half + label_gap});
    double right = lay.left + lay.pw;
    for (tick& t : lay.hticks) {
        t.at += lay.left;
        right = std::max(right, t.at + across_half);
    }
    lay.legend_x = std::max(lay.left + lay.pw + legend_gap, right + label_gap);
    lay.width = lay.legend_x + legend_width;
    set_notes(lay, eh, ev);
    // The note in letters of at most 0.7 em.
    lay.width = std::max(lay.width, lay.left + 0.7 * label_size * static_cast<double>(lay.note.size()) + label_gap);
    lay.height = std::max(lay.top + lay.ph + margin_bottom + (lay.note.empty() ? 0.0 : note_row),
                          lay.top + legend_height(pic.lists.size()));
    set_tangent(lay, pic);
    return lay;
}

}  // namespace svg
