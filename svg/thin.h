// Thinning a point list to what the picture can show, as its points are
// read, in memory that does not grow with their number: a million points
// along a curve a few hundred pixels long draw as a few hundred vertices.
//
// The picture's scales are known only once every list is read.  While the
// points come in, they are measured in pixels of max_scales() for the box
// of the points read so far, which are never smaller than the picture's own
// pixels (layout.h): what moves the drawing by less than the tolerance in
// such pixels moves the picture by less.
//
// The line.  A point is left out when the straight line from the last
// vertex kept to the point after it passes within the tolerance of it and
// of every point left out since that vertex, and runs at least as far from
// the vertex as they lie.  Then the line drawn before lies within the
// tolerance of the straight line that replaces it, and that line within
// the tolerance of the line drawn before: the drawn line moves by less
// than the tolerance anywhere.  The first and the last point are kept.
//
// The dots.  Where neighbouring points lie less than band_gap pixels
// apart, their dots (circles of radius r) are drawn as one band of width
// 2r along the line: the band covers every such dot and lies within
// sqrt(r^2 + band_gap^2 / 4) - r of them (0.04 pixels for r = 3.2 and a
// gap of 1), and it is thinned with the line.  The other dots are drawn
// one by one; they lie at least band_gap apart.
#ifndef CLOTHOID_SVG_THIN_H
#define CLOTHOID_SVG_THIN_H

#include <cstdint>

#include "svg/picture.h"

namespace svg {

class thinner {
public:
    // Adds the points given to out, as finely as pic.fineness says.
    // pic.box must hold each point before it is given, and every point
    // given to any list before.
    thinner(point_list& out, const picture& pic) : out_(out), pic_(pic), detail_(pic.fineness) {}

    // The next point of the list.
    void add(dot p);
    // Ends the list: keeps its last point.
    void finish();

private:
    struct offset {
        double x, y;
    };
    // p less the anchor, in the pixels of this run.
    offset pixels(dot p) const;
    // Whether the line from the anchor to p stands for last_ and every
    // point left out since the anchor; if so, they all are left out.
    bool covers(dot p);
    // Keeps last_ as a vertex and starts a new run from it.
    void keep_last();
    void start_run(dot anchor);
    // Whether the dots of a and b are drawn as a band.
    bool close(dot a, dot b) const;

    // All owned by the one thread that reads the list.  out_ and pic_ are
    // owned by the caller, who adds to pic_.box only.
    point_list& out_;
    const picture& pic_;
    const detail detail_;
    std::uint64_t count_ = 0;  // points given
    dot last_{};               // the point given last
    bool last_band_ = false;   // the dots of last_ and the point before it form a band
    bool pending_ = false;     // last_ is not a vertex (yet)

    // The run: the points since the last vertex, the anchor.
    dot anchor_{};
    double kh_ = 0.0, kv_ = 0.0;  // its pixels per drawing unit
    bool band_ = false;           // its points are a band
    bool wedge_ = false;          // a left-out point limits the line's direction
    double ref_x_ = 0.0, ref_y_ = 0.0;  // the unit vector angles are measured from
    double lo_ = 0.0, hi_ = 0.0;        // the directions (radians from ref) the line may take
    double reach_ = 0.0;                // pixels from the anchor to the farthest point left out
};

}  // namespace svg

#endif
