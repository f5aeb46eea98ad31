// The normalised clothoid sums at large tangent angles, where the power
// series loses every digit to cancellation.
//
// With F(t) = int_0^1 e^{i t u^2} du = X/L + i Y/L, the substitution
// v = sqrt(t) u and the complementary error function give
//
//     F(t) = sqrt(pi/(4t)) e^{i pi/4} - e^{it} K(t),
//
//     K(t) = 1/(b0 - a1/(b1 - a2/(b2 - ...))),
//     b_n = (4n + 1) - 2it,   a_n = (2n - 1)(2n),
//
// the even part of the continued fraction of erfc, taken at z^2 = -it.  The
// phase e^{it} comes from sin and cos of t itself, so no rounded multiple of
// pi enters.  The fraction converges the faster the larger t is.

#include <cmath>

#include "clothoid/clothoid.h"
#include "geometry/trig.h"

namespace clothoid {

namespace {

struct cplx {
    double re;
    double im;
};

cplx mul(cplx p, cplx q)
{
    return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re};
}

// 1/q, scaled so that no intermediate leaves the range of a double while
// the result is in it (|q| up to about 1e308).
cplx inv(cplx q)
{
    if (std::fabs(q.re) >= std::fabs(q.im)) {
        const double s = q.im / q.re;
        const double d = q.re + q.im * s;
        return {1.0 / d, -s / d};
    }
    const double s = q.re / q.im;
    const double d = q.re * s + q.im;
    return {s / d, -1.0 / d};
}

// sqrt(pi/8): sqrt(pi/(4t)) e^{i pi/4} = sqrt(pi/8)/sqrt(t) (1 + i).
constexpr double root_pi_8 = 0.62665706865775012560394132120276;

// Relative change of the fraction at which its evaluation stops: a few
// units of rounding, so that the noise of the last bits cannot keep it
// going (the next change is some twenty times smaller still).  Over t > 20
// the fraction stops after at most a dozen levels; the bound on its depth
// only makes sure it ends.
constexpr double cf_eps = 1e-15;
constexpr int cf_levels = 200;

// Beyond this, 2t is near the top of the double range; there K(t) is
// i/(2t) to far better than double precision.
constexpr double cf_top = 1e300;

// K(t) by the modified Lentz method: the convergent f = 1/K is built as a
// product of the ratios of successive convergents.
cplx k_fraction(double t)
{
    const cplx b0 = {1.0, -2.0 * t};
    cplx f = b0;
    cplx c = b0;
    cplx d = {0.0, 0.0};
    for (int n = 1; n <= cf_levels; ++n) {
        const double a = -static_cast<double>((2 * n - 1) * (2 * n));
        const cplx b = {static_cast<double>(4 * n + 1), -2.0 * t};
        d = inv({b.re + a * d.re, b.im + a * d.im});
        const cplx ac = inv(c);
        c = {b.re + a * ac.re, b.im + a * ac.im};
        const cplx delta = mul(c, d);
        f = mul(f, delta);
        if (std::fabs(delta.re - 1.0) + std::fabs(delta.im) < cf_eps) {
            break;
        }
    }
    return inv(f);
}

}  // namespace

void fresnel_sums(double t, double* xs, double* ys)
{
    if (std::isinf(t)) {
        // The limit: both sums fall off like 1/sqrt(t).
        *xs = 0.0;
        *ys = 0.0;
        return;
    }
    const cplx k = t <= cf_top ? k_fraction(t) : cplx{0.0, 0.5 / t};
    const double lead = root_pi_8 / std::sqrt(t);
    const trig::sin_cos p = trig::sincos(t);
    *xs = lead - (p.c * k.re - p.s * k.im);
    *ys = lead - (p.s * k.re + p.c * k.im);
}

}  // namespace clothoid
