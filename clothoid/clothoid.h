// Clothoid evaluation: the point, radius and tangent angle of the clothoid
// of parameter A at arc length L from its start, in the local frame whose
// origin is the start point and whose x axis is the initial tangent.
#ifndef CLOTHOID_CLOTHOID_CLOTHOID_H
#define CLOTHOID_CLOTHOID_CLOTHOID_H

namespace clothoid {

// The result of the last call of clothoid().
struct cloth_rec {
    double a;   // parameter A of the last call (length unit)
    double l;   // arc length L of the last call (length unit)
    double r;   // radius of curvature a^2/l, with the sign of l (length unit)
    double t;   // tangent angle l^2/(2 a^2), never negative (radians)
    double x;   // abscissa of the point (drawing units, 1000 per length unit)
    double y;   // ordinate of the point (drawing units)
    double xm;  // abscissa of the centre of curvature (drawing units)
    double dr;  // ordinate of that centre less its radius (drawing units)
};

extern cloth_rec cloth;

// Evaluates the clothoid of parameter a at arc length l and fills cloth.
// Returns the radius a^2/l, or 0 when a*l is 0 (then x, y, r, t, a and l are
// set to 0 and xm, dr keep their values).  A negative a reflects the point
// through the start; a negative l gives the point of |l| and a negative
// radius.
double clothoid(double a, double l);

}  // namespace clothoid

#endif
