// Plane geometry as routines that leave their results in global records:
// transforms between a local frame and its outer frame, rectangular/polar
// conversion and the crossing point of two lines.
//
// Each routine is a thin layer over the value functions of
// geometry/plane.h (included here), whose bits it leaves in its record; a
// caller copies the fields it needs right after the call.  The records are
// zero at program start, so the routines are not reentrant: call them from
// one thread, or call the value functions.  Nothing here checks its input.
#ifndef CLOTHOID_GEOMETRY_GEOMETRY_H
#define CLOTHOID_GEOMETRY_GEOMETRY_H

#include "geometry/plane.h"
#include "geometry/trig.h"

namespace geometry {

// Result of lw_henkan and wl_henkan: the transformed point (the type the
// value functions return; carry_out has always returned a henkan_rec).
using henkan_rec = point;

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

// Local frame (a, x0, y0) to outer frame: turn (x, y) by +a, shift by (x0, y0).
// Leaves carry_out(a, x0, y0, x, y) in henkan.
void lw_henkan(double a, double x0, double y0, double x, double y);

// Outer frame to local frame (a, x0, y0): shift by (-x0, -y0), turn by -a.
// Leaves carry_in(a, x0, y0, x, y) in henkan.
void wl_henkan(double a, double x0, double y0, double x, double y);

// Rectangular to polar: pol.x = x, pol.y = y and pol.a, pol.l from
// polar_of(x, y).  A vector with y == 0 (either sign) gets the angle 0 when
// x >= 0 and pi when x < 0, so atan2 never sees two zeros.  Returns the
// angle.
double pola(double x, double y);

// Polar to rectangular: pol.x = l cos a, pol.y = l sin a (rectangular(l, a));
// pol.a and pol.l keep what they held.
void rec(double l, double a);

// Crossing of the unbounded lines A (through a1, a2) and B (through b1, b2),
// as crossing() finds it.  Returns 1 and leaves the crossing in crs when
// there is one; returns 0 and leaves crs alone when B is parallel to A
// (this takes in B lying on A and b1 equal to b2).  With a1 equal to a2, line A
// is the line through a1 along the x axis.  Overwrites henkan: after a 1 it
// equals crs, after a 0 it holds b2 in the frame of line A (origin a1, x
// axis towards a2).  pol is untouched.
int cross(double a1x, double a1y, double a2x, double a2y,
          double b1x, double b1y, double b2x, double b2y);

}  // namespace geometry

#endif
