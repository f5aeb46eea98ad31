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

// A point of the clothoid with its radius and tangent angle: the fields of
// cloth that clothoid() works out from (a, l), without the centre of
// curvature.
struct cloth_point {
    double r;  // radius of curvature a^2/l, with the sign of l (length unit)
    double t;  // tangent angle l^2/(2 a^2), never negative (radians)
    double x;  // abscissa of the point (drawing units)
    double y;  // ordinate of the point (drawing units)
};

// The point of the clothoid of parameter a at arc length l, the same bits
// as clothoid() leaves in cloth.r, cloth.t, cloth.x and cloth.y; all four
// are 0 when a or l is 0.  Touches no global: it may be called from any
// thread.
cloth_point evaluate(double a, double l);

// Most stations evaluate_lockstep takes at once: 16 lanes of the series
// are four AVX2 registers (eight SSE2 ones), enough independent chains of
// divisions to keep the divider busy while each waits for its own result
// (measured: 5 % off the easy run on one thread and 10 % off the hard one
// against 8).
constexpr int lockstep = 16;

// evaluate(a, l[i]) into out[i] for i < n, 1 <= n <= lockstep: the same
// bits, with the series of all n stations summed side by side, term by
// term, which the compiler turns into vector arithmetic.  Touches no
// global.  Fastest when the tangent angles are close, as at neighbouring
// stations: the series runs as long as its longest lane.
void evaluate_lockstep(double a, const double* l, cloth_point* out, int n);

// Evaluates the clothoid of parameter a at arc length l and fills cloth:
// evaluate(a, l) and the centre of curvature.  Not reentrant.
// Returns the radius a^2/l, or 0 when a or l is 0 (then x, y, r, t, a and l
// are set to 0 and xm, dr keep their values).  A negative a reflects the point
// through the start; a negative l gives the point of |l| and a negative
// radius.  The point is L times the normalised sums X/L and Y/L of the
// tangent angle t: from series_sums up to t = series_limit, from
// fresnel_sums beyond.  Where a^2, the radius or t is no normal double (a
// tiny a or l), t comes from |l|/|a| and the point from L itself, so that it
// keeps its digits; an infinite t gives a point that is not finite.
double clothoid(double a, double l);

// Largest tangent angle whose point comes from the power series.  Up to it
// the series with its stop rule is within 3e-9 of the exact sums; beyond it
// cancellation among its terms takes over.
constexpr double series_limit = 20.0;

// The power series of X/L = int_0^1 cos(t u^2) du into *x and of
// Y/L = int_0^1 sin(t u^2) du into *y, summed until a term of magnitude 1e-8
// or less has been added (or a term has overflowed).  Returns the number of
// terms added after the first two, 1 and t/3.
int series_sums(double t, double* x, double* y);

// The same two sums to double precision, for t > series_limit: each within
// 1e-14 times sqrt(X^2 + Y^2)/L up to t = 1e300 and beyond (measured: 2.7e-16).
// For t = infinity both are 0, the limit.
void fresnel_sums(double t, double* x, double* y);

}  // namespace clothoid

#endif
