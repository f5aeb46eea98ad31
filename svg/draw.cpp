#include "svg/draw.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "geometry/trig.h"
#include "io/platform.h"

namespace svg {

namespace {

const char* const palette[] = {"#1f4e9c", "#c0392b", "#2e8b57", "#8e44ad", "#d68910", "#5d6d7e"};

std::string colour_of(std::size_t i)
{
    return palette[i % std::size(palette)];
}

void header(const picture& pic, const layout& lay, writer& w)
{
    w.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    w.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"width", num(lay.width)},
                   {"height", num(lay.height)},
                   {"viewBox", "0 0 " + num(lay.width) + " " + num(lay.height)},
                   {"font-family", "DejaVu Sans, Verdana, Arial, sans-serif"},
                   {"font-size", "13"}});
    w.raw("<defs><marker id=\"head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"6\" "
          "markerHeight=\"6\" orient=\"auto-start-reverse\"><path d=\"M0,0 L10,5 L0,10 z\" "
          "fill=\"#000\"/></marker></defs>\n");
    w.element("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#fff"}});
    if (!pic.title.empty()) {
        w.element("text", {{"x", num(lay.left)}, {"y", "28"}, {"font-size", "17"}, {"font-weight", "bold"}},
                  pic.title);
    }
}

// The frame, its grid and tick labels, the axis titles and the widening.
void grid(const layout& lay, writer& w)
{
    const double x0 = lay.left, x1 = lay.left + lay.pw, y0 = lay.top, y1 = lay.top + lay.ph;
    w.open("g", {{"class", "grid"}, {"stroke", "#e2e2e2"}, {"stroke-width", "1"}});
    for (const tick& t : lay.hticks) {
        w.element("line", {{"x1", num(t.at)}, {"y1", num(y0)}, {"x2", num(t.at)}, {"y2", num(y1)}});
    }
    for (const tick& t : lay.vticks) {
        w.element("line", {{"x1", num(x0)}, {"y1", num(t.at)}, {"x2", num(x1)}, {"y2", num(t.at)}});
    }
    w.close("g");
    w.element("rect", {{"x", num(x0)},
                       {"y", num(y0)},
                       {"width", num(lay.pw)},
                       {"height", num(lay.ph)},
                       {"fill", "none"},
                       {"stroke", "#888"}});
    w.open("g", {{"class", "ticks-across"}, {"fill", "#555"}, {"font-size", "11"}});
    for (const tick& t : lay.hticks) {
        w.element("text", {{"x", num(t.at)}, {"y", num(y1 + 17)}, {"text-anchor", "middle"}}, t.label);
    }
    w.close("g");
    w.open("g", {{"class", "ticks-upwards"}, {"fill", "#555"}, {"font-size", "11"}});
    for (const tick& t : lay.vticks) {
        w.element("text", {{"x", num(x0 - label_gap)}, {"y", num(t.at + 4)}, {"text-anchor", "end"}}, t.label);
    }
    w.close("g");
    w.element("text", {{"x", num((x0 + x1) / 2)}, {"y", num(y1 + 36)}, {"text-anchor", "middle"}},
              "y (first number) \u2192");
    // Beside the middle of the plot, and inside the picture when the plot
    // is flatter than the title is long (its letters at most 0.7 em).
    const char* const upward_title = "x (second number) \u2192";
    const double half = 0.7 * 13 * 19 / 2;
    const double mid = std::min(std::max((y0 + y1) / 2, half + 2), lay.height - half - 2);
    w.element("text",
              {{"transform", "translate(" + num(18) + "," + num(mid) + ") rotate(-90)"}, {"text-anchor", "middle"}},
              upward_title);
    if (lay.stretch != 1.0) {
        const bool across = lay.kh > lay.kv;
        char factor[32];
        std::snprintf(factor, sizeof factor, "%g", lay.stretch);
        w.element("text",
                  {{"class", "stretch"}, {"x", num(x0)}, {"y", num(y1 + 54)}, {"font-size", "11"}, {"fill", "#555"}},
                  std::string("widened: the scale ") + (across ? "across" : "upwards") + " is " + factor +
                      " times the scale " + (across ? "upwards" : "across"));
    }
    if (!lay.note.empty()) {
        w.element("text",
                  {{"class", "note"},
                   {"x", num(x0)},
                   {"y", num(y1 + (lay.stretch != 1.0 ? 70 : 54))},
                   {"font-size", "11"},
                   {"fill", "#c0392b"}},
                  lay.note);
    }
}

// Vertices of one polyline element at most: a line of any length stays far
// below the 10 MB that XML readers (libxml2) take for one attribute.  The
// pieces meet at a vertex, under the dot of its point.
constexpr std::size_t max_vertices = 1000;

// The radius of a dot, and the width of a band of dots (thin.h).
const char* const dot_radius = "3.2";
const char* const band_width = "6.4";

// The polyline through line[from, to), in pieces: the list's line, or a
// band of its dots.
void polyline(const layout& lay, const std::vector<vertex>& line, std::size_t from, std::size_t to,
              const std::string& colour, bool band, writer& w)
{
    std::size_t end = from;
    do {
        end = std::min(to, from + max_vertices);
        std::string points;
        for (std::size_t i = from; i < end; ++i) {
            if (!points.empty()) {
                points += ' ';
            }
            points += num(lay.sx(line[i].at.h)) + "," + num(lay.sy(line[i].at.v));
        }
        if (band) {
            w.element("polyline", {{"class", "band"},
                                   {"points", std::move(points)},
                                   {"fill", "none"},
                                   {"stroke", colour},
                                   {"stroke-width", band_width},
                                   {"stroke-linecap", "round"},
                                   {"stroke-linejoin", "round"}});
        } else {
            w.element("polyline", {{"points", std::move(points)},
                                   {"fill", "none"},
                                   {"stroke", colour},
                                   {"stroke-width", "2"},
                                   {"stroke-linejoin", "round"}});
        }
        from = end - 1;
    } while (end < to);
}

// Reads the points of a spool (picture.h) from its start, a piece at a
// time, handing each to put; false when not all could be read.
template <typename Put>
bool each_spooled(const point_list& l, Put put)
{
    std::FILE* f = l.spool.get();
    std::rewind(f);
    constexpr std::size_t piece = 4096;
    double buf[2 * piece];
    std::uint64_t left = l.spooled;
    while (left > 0) {
        const std::size_t n = left < piece ? static_cast<std::size_t>(left) : piece;
        if (std::fread(buf, 2 * sizeof(double), n, f) != n) {
            return false;
        }
        for (std::size_t k = 0; k < n; ++k) {
            put(dot{buf[2 * k], buf[2 * k + 1]});
        }
        left -= n;
    }
    return true;
}

// A list of every point, from its spool: the line through them all, in
// the pieces of polyline(), then a circle at each.  Holds one piece at a
// time.
bool spooled_list(const point_list& l, const layout& lay, const std::string& colour, writer& w)
{
    std::vector<vertex> piece;
    piece.reserve(max_vertices);
    const bool read = each_spooled(l, [&](dot d) {
        if (piece.size() == max_vertices) {
            polyline(lay, piece, 0, piece.size(), colour, false, w);
            piece.erase(piece.begin(), piece.end() - 1);
        }
        piece.push_back({d, false});
    });
    if (!read) {
        return false;
    }
    if (!piece.empty()) {
        polyline(lay, piece, 0, piece.size(), colour, false, w);
    }
    return each_spooled(l, [&](dot d) {
        w.element("circle", {{"cx", num(lay.sx(d.h))}, {"cy", num(lay.sy(d.v))}, {"r", dot_radius}});
    });
}

// The point lists: the line through the points, the dots as bands where
// they lie close together and as circles elsewhere (thin.h).
std::string lists(const picture& pic, const layout& lay, writer& w)
{
    for (std::size_t i = 0; i < pic.lists.size(); ++i) {
        const point_list& l = pic.lists[i];
        const std::string colour = colour_of(i);
        w.open("g", {{"class", "list"}, {"fill", colour}});
        w.element("title", {}, l.label);
        if (l.spool) {
            if (!spooled_list(l, lay, colour, w)) {
                return "cannot read back the points of " + l.label + " from a scratch file: " +
                       io::error_reason(errno != 0 ? errno : EIO);
            }
            w.close("g");
            continue;
        }
        polyline(lay, l.line, 0, l.line.size(), colour, false, w);
        // A band runs over each stretch of band segments.  The bands were
        // found in the pixels of the points read so far; in the picture's,
        // a segment shorter than the band gap between two dots also lies
        // within the band's margin of them, and joins the bands around it.
        const auto in_band = [&](std::size_t k) {
            const dot a = l.line[k - 1].at, b = l.line[k].at;
            return l.line[k].band || length(lay.sx(b.h) - lay.sx(a.h), lay.sy(b.v) - lay.sy(a.v)) <
                                         pic.fineness.band_gap;
        };
        for (std::size_t b = 1; b < l.line.size(); ++b) {
            if (!in_band(b)) {
                continue;
            }
            std::size_t e = b;
            while (e < l.line.size() && in_band(e)) {
                ++e;
            }
            polyline(lay, l.line, b - 1, e, colour, true, w);
            b = e;
        }
        // The circles were kept in the pixels of the points read so far;
        // in the picture's, a circle within the tolerance of the one
        // drawn before it adds nothing that shows.
        bool drawn = false;
        double px = 0.0, py = 0.0;
        for (const dot& d : l.circles) {
            const double x = lay.sx(d.h), y = lay.sy(d.v);
            if (drawn && length(x - px, y - py) < pic.fineness.tolerance) {
                continue;
            }
            w.element("circle", {{"cx", num(x)}, {"cy", num(y)}, {"r", dot_radius}});
            drawn = true;
            px = x;
            py = y;
        }
        w.close("g");
    }
    return "";
}

// The ring of the start point hp1 at (x, y), after the attributes of
// first: the one look of the ring in the picture and in the legend.
void ring(writer& w, double x, double y, std::vector<attr> first)
{
    first.insert(first.end(), {{"cx", num(x)},
                               {"cy", num(y)},
                               {"r", "6.5"},
                               {"fill", "none"},
                               {"stroke", "#000"},
                               {"stroke-width", "2"}});
    w.element("circle", first);
}

// The arrow of the initial tangent from (x1, y1) to (x2, y2), after the
// attributes of first: the one look of the arrow in the picture and in the
// legend.
void arrow(writer& w, std::vector<attr> first, std::string x1, std::string y1, std::string x2, std::string y2)
{
    first.insert(first.end(), {{"x1", std::move(x1)},
                               {"y1", std::move(y1)},
                               {"x2", std::move(x2)},
                               {"y2", std::move(y2)},
                               {"stroke", "#000"},
                               {"stroke-width", "2.2"},
                               {"marker-end", "url(#head)"}});
    w.element("line", first);
}

// The start point hp1 as a ring and the initial tangent as an arrow.
void start(const picture& pic, const layout& lay, writer& w)
{
    const double length = 70.0;
    const double sx = lay.sx(pic.hp1.h), sy = lay.sy(pic.hp1.v);
    const std::string x2 = num(sx + lay.th * length), y2 = num(sy + lay.tv * length);
    // A white edge keeps the arrow visible where it runs along a curve.
    w.element("line", {{"x1", num(sx)},
                       {"y1", num(sy)},
                       {"x2", x2},
                       {"y2", y2},
                       {"stroke", "#fff"},
                       {"stroke-width", "6"},
                       {"stroke-opacity", "0.85"}});
    arrow(w, {{"class", "tangent"}}, num(sx), num(sy), x2, y2);
    ring(w, sx, sy, {{"class", "start"}});
}

// The legend: the lists, the start point and the tangent; then the axes of
// the drawing frame and the turn from x towards y, which is clockwise in
// this orientation.
void legend(const picture& pic, const layout& lay, writer& w)
{
    const double lx = lay.legend_x;
    const legend_places at = legend_at(pic.lists.size());
    const auto entry = [&](double ly, const std::string& text) {
        w.element("text", {{"x", num(lx + 38)}, {"y", num(ly + 4.5)}}, text);
    };
    w.open("g", {{"class", "legend"}});
    for (std::size_t i = 0; i < pic.lists.size(); ++i) {
        const std::string colour = colour_of(i);
        const double ly = lay.top + at.list + legend_row * static_cast<double>(i);
        w.element("line", {{"x1", num(lx)},
                           {"y1", num(ly)},
                           {"x2", num(lx + 28)},
                           {"y2", num(ly)},
                           {"stroke", colour},
                           {"stroke-width", "2"}});
        w.element("circle", {{"cx", num(lx + 14)}, {"cy", num(ly)}, {"r", dot_radius}, {"fill", colour}});
        entry(ly, pic.lists[i].label);
    }
    const double start_row = lay.top + at.start, tangent_row = lay.top + at.tangent;
    ring(w, lx + 14, start_row, {});
    entry(start_row, "start point hp1");
    arrow(w, {}, num(lx), num(tangent_row), num(lx + 28), num(tangent_row));
    entry(tangent_row, "initial tangent, hp1 to hp2");

    const double cx = lx + 30.0, cy = lay.top + at.axes, r = 46.0;
    const auto on_circle = [&](double a) { return num(cx + r * trig::sin(a)) + "," + num(cy - r * trig::cos(a)); };
    w.open("g", {{"class", "axes"}, {"stroke", "#000"}, {"stroke-width", "1.4"}, {"fill", "none"}});
    w.element("line", {{"x1", num(cx)}, {"y1", num(cy)}, {"x2", num(cx)}, {"y2", num(cy - r - 14)},
                       {"marker-end", "url(#head)"}});
    w.element("line", {{"x1", num(cx)}, {"y1", num(cy)}, {"x2", num(cx + r + 14)}, {"y2", num(cy)},
                       {"marker-end", "url(#head)"}});
    std::string arc = "M";
    arc += on_circle(0.35) + " A" + num(r) + "," + num(r) + " 0 0 1 " + on_circle(1.25);
    w.element("path", {{"d", arc},
                       {"stroke", "#c0392b"},
                       {"marker-end", "url(#head)"}});
    w.close("g");
    w.element("text", {{"x", num(cx - 14)}, {"y", num(cy - r - 18)}}, "x");
    w.element("text", {{"x", num(cx + r + 18)}, {"y", num(cy + 5)}}, "y");
    w.element("text", {{"x", num(cx + r * 0.78 + 6)}, {"y", num(cy - r * 0.78 - 4)}, {"fill", "#c0392b"}},
              "+90\u00b0");
    const double last_line = lay.top + at.last;
    w.element("text", {{"x", num(lx)}, {"y", num(last_line - 16)}, {"font-size", "12"}},
              "angles turn from x towards y:");
    w.element("text", {{"x", num(lx)}, {"y", num(last_line)}, {"font-size", "12"}}, "clockwise in this view");
    w.close("g");
}

}  // namespace

std::string draw(const picture& pic, const layout& lay, writer& w)
{
    header(pic, lay, w);
    grid(lay, w);
    const std::string fault = lists(pic, lay, w);
    if (!fault.empty()) {
        return fault;
    }
    start(pic, lay, w);
    legend(pic, lay, w);
    w.close("svg");
    return "";
}

}  // namespace svg
