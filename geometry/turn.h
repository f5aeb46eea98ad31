// Inside the library: the turn of a frame and the carrying out of a point
// inline, for the loops that place many points (points/place.cpp).  Not
// installed: a caller's flags could fuse the operations of an inline
// expression, and the installed geometry/plane.h declares the same
// functions out of line (plane.cpp), with these bits.
#ifndef CLOTHOID_GEOMETRY_TURN_H
#define CLOTHOID_GEOMETRY_TURN_H

#include "geometry/plane.h"
#include "geometry/trig.h"

namespace geometry::inner {

inline rotation rotation_of(double a)
{
    return {trig::cos(-a), trig::sin(-a), trig::cos(a)};
}

// carry_out of geometry/plane.h, whose comment gives the order of the
// operations.
inline point carry_out(const rotation& r, double x0, double y0, double x, double y)
{
    return {(r.cos_neg * x + r.sin_neg * y) + x0, (r.sin_neg * (-x) + r.cos_a * y) + y0};
}

}  // namespace geometry::inner

#endif
