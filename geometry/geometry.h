// Plane geometry: transforms between a local frame and its outer frame,
// rectangular/polar conversion and the crossing point of two lines.
//
// A local frame is given within its outer frame by an angle a (radians,
// from the x axis towards the y axis) and an origin (x0, y0).  Each routine
// leaves its result in one of the global records below; a caller copies the
// fields it needs right after the call.  Nothing here checks its input.
#ifndef CLOTHOID_GEOMETRY_GEOMETRY_H
#define CLOTHOID_GEOMETRY_GEOMETRY_H

#include "geometry/trig.h"

namespace geometry {

// Result of lw_henkan and wl_henkan: the transformed point.
struct henkan_rec {
    double x;
    double y;
};

// Result of pola (all four fields) and rec (x and y only).
struct pol_rec {
    double a;  // angle, radians
    double l;  // length
    double x;
    double y;
};

// Result of cross: the crossing point, written only when there is one.
struct crs_rec {
    double x;
    double y;
};

extern henkan_rec henkan;
extern pol_rec pol;
extern crs_rec crs;

// The turn by an angle a that carries a point out of a local frame, as its
// sines and cosines: the three that lw_henkan evaluates, in its expressions.
// A caller that carries many points out of one frame works them out once
// and gets the bits of lw_henkan for each point.
struct rotation {
    double cos_neg;  // cos(-a)
    double sin_neg;  // sin(-a)
    double cos_a;    // cos(a)
};

inline rotation rotation_of(double a)
{
    return {trig::cos(-a), trig::sin(-a), trig::cos(a)};
}

// The point (x, y) of the local frame (r, x0, y0) in the outer frame: the
// two products of each coordinate summed first, the shift added last.
inline henkan_rec carry_out(const rotation& r, double x0, double y0, double x, double y)
{
    return {(r.cos_neg * x + r.sin_neg * y) + x0, (r.sin_neg * (-x) + r.cos_a * y) + y0};
}

// Local frame (a, x0, y0) to outer frame: turn (x, y) by +a, shift by (x0, y0).
// Leaves carry_out(rotation_of(a), x0, y0, x, y) in henkan.
void lw_henkan(double a, double x0, double y0, double x, double y);

// Outer frame to local frame (a, x0, y0): shift by (-x0, -y0), turn by -a.
void wl_henkan(double a, double x0, double y0, double x, double y);

// Rectangular to polar.  A vector with y == 0 (either sign) gets the angle 0
// when x >= 0 and pi when x < 0, so atan2 never sees two zeros.  Returns the
// angle.
double pola(double x, double y);

// Polar to rectangular: pol.x = l cos a, pol.y = l sin a; pol.a and pol.l
// keep what they held.
void rec(double l, double a);

// Crossing of the unbounded lines A (through a1, a2) and B (through b1, b2).
// Works in the frame of line A (origin a1, x axis towards a2).  Returns 1 and
// leaves the crossing in crs when B is not parallel to A in that frame, tested
// exactly and without tolerance; returns 0 and leaves crs alone when it is
// (this takes in B lying on A and b1 equal to b2).  With a1 equal to a2, line A
// is the line through a1 along the x axis.  Overwrites henkan: after a 1 it
// equals crs, after a 0 it holds b2 in the frame of line A.  pol is untouched.
int cross(double a1x, double a1y, double a2x, double a2y,
          double b1x, double b1y, double b2x, double b2y);

}  // namespace geometry

#endif
