// Where everything of the picture goes: the scale of each axis, the frame
// of the plot, the ticks with their labels and the direction of the
// initial tangent, computed once from the points.
#ifndef CLOTHOID_SVG_LAYOUT_H
#define CLOTHOID_SVG_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "svg/picture.h"

namespace svg {

// A round number m times ten to the power e, m being 1, 2 or 5.
struct round_number {
    int m;
    int e;
    double value;
};

// The smallest round number at least raw (positive and finite).
round_number round_step(double raw);

// The largest round number at most raw (at least 1).
double round_floor(double raw);

// n times the step s, written out exactly with as many decimals as s has:
// neighbouring ticks never get the same label.  Large and small values are
// written with an exponent ("1.000000000005e300").
std::string tick_label(std::int64_t n, round_number s);

struct tick {
    double at;  // pixel position along its axis
    std::string label;
};

// Spreads below this fraction of the coordinates' size, or below
// min_spread drawing units, are not resolved by a double well enough to
// be drawn or labelled: such points are drawn as one point.
inline constexpr double min_relative_spread = 1e-12;
inline constexpr double min_spread = 1e-100;

// The picture's fixed sizes in pixels, which lay_out and the legend of
// draw share.
inline constexpr double margin_left = 78.0;         // left of the plot at least: the upward ticks' labels
inline constexpr double margin_top = 20.0;          // above the plot without a title
inline constexpr double margin_top_titled = 48.0;   // above the plot with a title
inline constexpr double margin_bottom = 62.0;       // below the plot: the ticks' labels across
inline constexpr double legend_gap = 26.0;          // from the plot to the legend
inline constexpr double legend_width = 230.0;       // the legend, to the right edge
inline constexpr double legend_room = 300.0;        // the legend's height without lists
inline constexpr double legend_room_per_list = 38.0;
inline constexpr double legend_row = 24.0;          // from one row of the legend to the next

// Where the parts of the legend lie, in pixels below the top of the plot,
// in a picture of a number of point lists: draw puts them there.
struct legend_places {
    double list;     // the first list's row; the others follow legend_row apart
    double start;    // the start point's row
    double tangent;  // the initial tangent's row
    double axes;     // the centre of the circle of the axes
    double last;     // the last line of text, below the axes
};

inline constexpr legend_places legend_at(std::size_t lists)
{
    legend_places at{};
    at.list = 8.0;
    at.start = at.list + legend_row * static_cast<double>(lists) + 6.0;
    at.tangent = at.start + legend_row;
    at.axes = at.tangent + 100.0;
    at.last = at.axes + 42.0;
    return at;
}

// The height that lay_out keeps for the legend below the top of the plot:
// more than the legend takes down to its last line of text, for any
// number of lists, so that it always fits.
inline constexpr double legend_height(std::size_t lists)
{
    return legend_room + legend_room_per_list * static_cast<double>(lists);
}
static_assert(legend_height(0) > legend_at(0).last &&
                  legend_height(1) - legend_height(0) >= legend_at(1).last - legend_at(0).last,
              "the legend outgrows the room kept for it");

// The font size of the ticks' labels, the room left of them for the
// title of the upward axis (drawn upright at x = 18, 13 pixels high), and
// the gap between a label and the frame or the next label.
inline constexpr double label_size = 11.0;
inline constexpr double axis_title_room = 26.0;
inline constexpr double label_gap = 6.0;

// The width in pixels that text of the ticks' labels (digits, ., -, e, +)
// takes at most in font-size px, in any of the picture's fonts (DejaVu
// Sans, Verdana, Arial): per character the widest of their advances.
double label_width(const std::string& text, double px);

struct layout {
    double hmin, vmax;     // data at the top left corner of the plot
    double kh, kv;         // pixels per drawing unit across and upwards
    double left, top;      // pixel position of the plot's top left corner
    double pw, ph;         // pixel size of the plot
    double width, height;  // pixel size of the whole picture
    double legend_x;       // left edge of the legend
    double stretch;        // how many times one axis is widened, or 1
    std::vector<tick> hticks, vticks;
    double th, tv;         // unit vector of the initial tangent, in pixels (tv downwards)
    // When the points spread along an axis, but by less than a picture can
    // show there (they are drawn at one place): what the picture says of it
    // below the plot, and the program on standard error; "" otherwise.
    std::string note;
    std::string warning;

    double sx(double h) const { return left + (h - hmin) * kh; }
    double sy(double v) const { return top + (vmax - v) * kv; }
};

// Pixels per drawing unit across (h) and upwards (v).
struct scales {
    double h, v;
};

// The most pixels per drawing unit that each axis gets in the layout of
// any picture whose points spread at least as far as those in box, with
// one scale for both axes when equal: points read later only widen the
// spreads, which lowers the scales.  Pixels measured with these scales are
// at least as large as the picture's own.
scales max_scales(const bounds& box, bool equal);

// The layout of pic, or nothing when its points lie so far apart that the
// frame around them leaves the range of a double.
std::optional<layout> lay_out(const picture& pic);

}  // namespace svg

#endif
