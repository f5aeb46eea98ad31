// A point of a point list or of the reference-point file as the drawing
// programs take it, and the box around such points.
#ifndef CLOTHOID_LISTS_DOT_H
#define CLOTHOID_LISTS_DOT_H

#include <algorithm>

namespace lists {

// A point as the CAD drawing shows it: h is the first number of a line
// (y), drawn across; v the second (x), drawn upwards.
struct dot {
    double h;
    double v;
};

// The smallest box around the points seen so far.
struct bounds {
    double hmin, hmax, vmin, vmax;

    explicit bounds(dot d) : hmin(d.h), hmax(d.h), vmin(d.v), vmax(d.v) {}
    void add(dot d)
    {
        hmin = std::min(hmin, d.h);
        hmax = std::max(hmax, d.h);
        vmin = std::min(vmin, d.v);
        vmax = std::max(vmax, d.v);
    }
};

}  // namespace lists

#endif
