// Plane geometry as values: the turn of a frame, points carried out of a
// local frame and into it, the polar form of a vector and back, and the
// crossing point of two lines.
//
// A local frame is given within its outer frame by an angle a (radians,
// from the x axis towards the y axis) and an origin (x0, y0).  Every
// function here is pure: it returns its result, touches no global and may
// be called from any thread.  Nothing checks its input.  Each expression
// keeps the order of its operations as written, and the sines, cosines and
// arc tangents are trig's, correctly rounded: the bits are the same on
// every platform.
#ifndef CLOTHOID_GEOMETRY_PLANE_H
#define CLOTHOID_GEOMETRY_PLANE_H

#include <optional>

#include "geometry/trig.h"

namespace geometry {

// A point or a vector.
struct point {
    double x;
    double y;
};

// A vector in polar form.
struct polar {
    double a;  // angle, radians, in [-pi, pi]
    double l;  // length
};

// The turn by an angle a that carries a point out of a local frame, as its
// sines and cosines: the three that carry_out evaluates, in its expressions.
// A caller that carries many points out of one frame works them out once
// and gets the bits of carry_out(a, ...) for each point.
struct rotation {
    double cos_neg;  // cos(-a)
    double sin_neg;  // sin(-a)
    double cos_a;    // cos(a)
};

// The functions are compiled into the library, none inline in this header,
// so that a caller's flags (-ffp-contract=fast, -march=native, -ffast-math)
// cannot fuse or reorder their operations: a caller gets the library's bits.

rotation rotation_of(double a);

// The point (x, y) of the local frame (r, x0, y0) in the outer frame: the
// two products of each coordinate summed first, the shift added last.
point carry_out(const rotation& r, double x0, double y0, double x, double y);

// Local frame (a, x0, y0) to outer frame: turn (x, y) by +a, shift by
// (x0, y0).  The negated angle in the first three sines and cosines, a
// itself in the last.
point carry_out(double a, double x0, double y0, double x, double y);

// Outer frame to local frame (a, x0, y0): shift (x, y) by (-x0, -y0), turn
// by -a.  The differences first, then the two products, then their sum.
point carry_in(double a, double x0, double y0, double x, double y);

// The vector (x, y) in polar form.  A vector with y == 0 (either sign) gets
// the angle 0 when x >= 0 (-0 included) and pi when x < 0, so atan2 never
// sees two zeros and the negative x axis is +pi, never -pi.  The length is
// sqrt(x*x + y*y), the squares added first.
polar polar_of(double x, double y);

// The vector of length l in direction a: (l cos a, l sin a).  A negative l
// points in direction a + pi.
point rectangular(double l, double a);

// Crossing of the unbounded lines A (through a1, a2) and B (through b1, b2),
// worked out in the frame of line A (origin a1, x axis towards a2, so A is
// its x axis).  None when B is parallel to A in that frame, tested exactly
// and without tolerance: the sine of B's direction is 0 or its two points
// have the same y (this takes in B lying on A and b1 equal to b2); nearly
// parallel lines cross far away.  With a1 equal to a2, line A is the line
// through a1 along the x axis (atan2(0, 0) is 0).
std::optional<point> crossing(double a1x, double a1y, double a2x, double a2y,
                              double b1x, double b1y, double b2x, double b2y);

}  // namespace geometry

#endif
