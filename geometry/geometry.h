// Plane geometry: transforms between a local frame and its outer frame,
// rectangular/polar conversion and the crossing point of two lines.
//
// A local frame is given within its outer frame by an angle a (radians,
// from the x axis towards the y axis) and an origin (x0, y0).  Each routine
// leaves its result in one of the global records below; a caller copies the
// fields it needs right after the call.  Nothing here checks its input.
#ifndef CLOTHOID_GEOMETRY_GEOMETRY_H
#define CLOTHOID_GEOMETRY_GEOMETRY_H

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

extern henkan_rec henkan;
extern pol_rec pol;

// Local frame (a, x0, y0) to outer frame: turn (x, y) by +a, shift by (x0, y0).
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

}  // namespace geometry

#endif
