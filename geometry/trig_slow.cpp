// The slow paths of trig.cpp: sine, cosine and arc tangent in multi-word
// fixed-point arithmetic, slow (microseconds) but plain enough to check by
// reading, for the rare arguments whose rounding the fast path leaves open,
// and as the tests' reference for the fast path.
//
// The numbers are fixed-point numbers of 32 n fraction bits
// (trig_fixed.h), and the error of a result is a count of units of the
// last bit that follows from the operations: the comments give it.  A result is rounded to a double only when the
// whole interval (value - error, value + error) rounds to the same double;
// otherwise the same computation runs again with twice the limbs (4, 8,
// 16, 32 limbs for the sine and cosine: 128 to 1024 bits; 8, 16, 32 for
// the arc tangent).  The hardest doubles known for sine and cosine
// (Lefevre and Muller's search of every double) need about 2^-120 of
// relative accuracy; the reduced argument of any double is at least 2^-62
// (6381956970095103 * 2^797 comes closest to a multiple of pi/2), so 256
// bits decide practically every case.

#include <cmath>
#include <cstdint>

#include "geometry/trig.h"
#include "geometry/trig_slow.h"
#include "geometry/trig_fixed.h"

namespace trig {

namespace {

using namespace fixed_point;

// sincos(x) at n fraction limbs, or {0, 0} where the rounding is still
// open.  r = |f| pi/2 is within 2 pi/2 + 1 + 2 < 7 units (the reduction,
// pi/2 cut off, the product), so sin r and cos r within 407 units (series);
// 512 bounds them.
template <int n>
sin_cos sincos_at(double x, bool last)
{
    std::uint64_t m = 0;
    int e = 0;
    split(x, &m, &e);
    fixed<n> f;
    bool neg = false;
    int q = reduce(m, e, &f, &neg);
    const fixed<n> r = mul(f, constant<n>(tables::pi_half_fixed));
    fixed<n> s;
    fixed<n> c;
    series(r, &s, &c);
    // x = q pi/2 + r' with r' = -r when f < 0; for x < 0, sin(x) = -sin(|x|).
    const bool sneg = neg != (x < 0.0);
    // At the last precision the nearest doubles: no double is known that
    // needs more than a fraction of these 1024 bits.
    const std::uint32_t err = last ? 0 : 512;
    double sr = settled(s, err, false);
    double cr = settled(c, err, false);
    if (sr == 0.0 || cr == 0.0) {
        return {0.0, 0.0};
    }
    sr = sneg ? -sr : sr;
    // sin(q pi/2 + r') and cos(q pi/2 + r') for q = 0, 1, 2, 3, with the
    // sign of x folded into sr: cos is even.
    const bool xneg = x < 0.0;
    switch (q) {
    case 0:
        return {sr, cr};
    case 1:
        return {xneg ? -cr : cr, xneg ? sr : -sr};
    case 2:
        return {-sr, -cr};
    default:
        return {xneg ? cr : -cr, xneg ? -sr : sr};
    }
}

// atan(y/x) for 0 < y <= x with y/x >= 2^-62, at n fraction limbs, as a
// fixed-point number with its error in units.
//
// With X = x and Y = y scaled by one power of two so that 1 <= X < 2 (both
// exact: Y has no bit below 2^-116), theta = atan(Y/X) is the root of
// f(t) = Y cos t - X sin t = rho sin(theta - t), rho = sqrt(X^2 + Y^2).
// Newton's step t + f(t)/rho~, rho~ the double nearest rho (relative error
// below 2^-52), takes an error e to e - sin(e) rho/rho~, below
// e^3/6 + 2^-51 e: from the start Y/X, within 0.22 of theta, the error is
// below 2^-9, 2^-29, 2^-80 after three steps, and shrinks by 2^-50 or
// more with each further one.
// At the end, |theta - t| = asin(|f(t)|/rho) < 1.6 |f(t)| (rho >= 1),
// where f itself is within 1610 units: sin t and cos t within 400 each
// (series), each product within 2 400 + 2 (X, Y < 2); so within
// 1.6 |f| + 2600 units.
template <int n>
fixed<n> atan_at(double y, double x, std::uint32_t* err)
{
    std::uint64_t mx = 0;
    int ex = 0;
    std::uint64_t my = 0;
    int ey = 0;
    normal_split(x, &mx, &ex);
    normal_split(y, &my, &ey);
    const double xd = static_cast<double>(mx) * pow2(-52);          // [1, 2)
    const double yd = static_cast<double>(my) * pow2(ey - ex - 52);  // (2^-63, 2)
    const fixed<n> bx = of_double<n>(xd);
    const fixed<n> by = of_double<n>(yd);
    const fixed<n> inv = of_double<n>(1.0 / std::sqrt(xd * xd + yd * yd));
    fixed<n> t = of_double<n>(yd / xd);
    fixed<n> f;
    bool below = false;  // whether t < theta
    for (int it = 0;; ++it) {
        fixed<n> s;
        fixed<n> c;
        series(t, &s, &c);
        bool neg = false;
        f = distance(mul(by, c), mul(bx, s), &neg);
        below = !neg;
        if (it == 4 + (32 * n) / 50) {
            break;
        }
        const fixed<n> step = mul(f, inv);
        t = below ? add(t, step) : sub(t, step);
    }
    // 2 |f| + 4096 units, |f| in units (a few thousand once the loop has
    // converged; anything beyond 2^30 leaves the rounding open).
    std::uint32_t fu = f.w[n];
    for (int i = 0; i < n; ++i) {
        if (f.w[i] != 0) {
            fu = 0x40000000u;
        }
    }
    fu = fu > 0x40000000u ? 0x40000000u : fu;
    *err = 2 * fu + 4096;
    return t;
}

// atan2 of finite y, x with min/max of their magnitudes at least 2^-62,
// at n fraction limbs, or 0 where the rounding is still open.
template <int n>
double atan2_at(double y, double x, bool last)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const bool swap = ay > ax;
    std::uint32_t err = 0;
    fixed<n> v = swap ? atan_at<n>(ax, ay, &err) : atan_at<n>(ay, ax, &err);
    if (err > 0x10000000u && !last) {
        return 0.0;
    }
    // The octant: pi/2 - theta above the diagonal, pi - that for x < 0;
    // pi/2 and pi cut off, within a unit.
    if (swap) {
        v = sub(constant<n>(tables::pi_half_fixed), v);
        ++err;
    }
    if (x < 0.0) {
        v = sub(constant<n>(tables::pi_fixed), v);
        ++err;
    }
    return settled(v, last ? 0 : err + 1, y < 0.0);
}

}  // namespace

sin_cos sincos_slow(double x)
{
    // 128 bits decide nearly every argument the fast path leaves open (its
    // bound is 2^-67); 256 bits nearly all the rest.
    sin_cos r = sincos_at<4>(x, false);
    if (r.s == 0.0) {
        r = sincos_at<8>(x, false);
    }
    if (r.s == 0.0) {
        r = sincos_at<16>(x, false);
    }
    if (r.s == 0.0) {
        r = sincos_at<32>(x, true);
    }
    return r;
}

double atan2_slow(double y, double x)
{
    double r = atan2_at<8>(y, x, false);
    if (r == 0.0) {
        r = atan2_at<16>(y, x, false);
    }
    if (r == 0.0) {
        r = atan2_at<32>(y, x, true);
    }
    return r;
}

}  // namespace trig
