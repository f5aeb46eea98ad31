// The tool's own sine, cosine and arc tangent, correctly rounded: for every
// double argument the result is the exact value rounded to the nearest
// double.  So the numbers are a property of the tool, the same bits on every
// platform and with every C library (whose last bits differ: mingw-w64's
// sine and cosine are the x87 instructions').  Special arguments as the C
// library has them: sin(-0) = -0, sin and cos of an infinity or a NaN are a
// NaN; atan2 as C's Annex F (signed zeros, infinities, NaN).
//
// How: an argument reduction that is exact for every double, a kernel in
// double-double arithmetic with an error bound argued step by step, and
// Ziv's rounding test; where the bound leaves the rounding open (about one
// sincos in 5,000) a slow path in multi-word fixed-point arithmetic
// (trig_slow.cpp) decides it.  See docs/accuracy.md.
#ifndef CLOTHOID_GEOMETRY_TRIG_H
#define CLOTHOID_GEOMETRY_TRIG_H

namespace trig {

double sin(double x);
double cos(double x);

// sin(x) and cos(x) of one argument, the bits of sin() and cos().
struct sin_cos {
    double s;
    double c;
};
sin_cos sincos(double x);

// The angle of the vector (x, y), in [-pi, pi].
double atan2(double y, double x);

// Most arguments sincos_lanes takes at once.
constexpr int lanes = 16;

// sincos(x[i]) into s[i] and c[i] for i < n, 1 <= n <= lanes: the same
// bits, the fast path of all n arguments evaluated side by side (eight to
// an AVX-512 register where the processor and its system have AVX-512F
// and DQ, four to an AVX2 register where they have AVX2 and FMA, two to
// an SSE2 register on other x86-64 processors: trig_lanes.h).
void sincos_lanes(const double* x, double* s, double* c, int n);

}  // namespace trig

#endif
