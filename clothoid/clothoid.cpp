#include "clothoid/clothoid.h"

#include <cmath>
#include <limits>

#include "clothoid/lanes.h"
#include "clothoid/series.h"
#include "geometry/trig.h"

namespace clothoid {

cloth_rec cloth = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

namespace {

// What the sums of a call are taken for: the radius a^2/l, the tangent
// angle t, ul = |l|/|a| and the scale sign(a) |l|.  For a and l not 0.
struct setup {
    double r;
    double t;
    double ul;
    double scale;
};

setup setup_of(double a, double l)
{
    const double r = (a * a) / l;
    double t = (l / 2.0) / r;
    double ul = std::sqrt(2.0 * std::fabs(t));
    double scale = a * ul;
    if (!std::isnormal(a * a) || !std::isnormal(r) || !std::isnormal(t)) {
        // a*a, the radius or t has lost digits below the normal doubles (or
        // left their range): the tangent angle from |l|/|a| unsquared, and the
        // scale from l itself, where sqrt(2t) would lose it with t.  At an
        // infinite or NaN angle the point stays lost, as it was.
        ul = std::fabs(l / a);
        t = (ul * ul) / 2.0;
        scale = std::isfinite(t) ? std::copysign(std::fabs(l), a) : a * t;
    }
    return {r, t, ul, scale};
}

// The point from the normalised sums: L times X/L and Y/L, in drawing units.
cloth_point scaled(const setup& s, double x, double y)
{
    return {s.r, s.t, (s.scale * x) * 1000.0, (s.scale * y) * 1000.0};
}

// The point of a call: the sums of its tangent angle, scaled.  Up to the
// series limit the series decides every bit of the point; a NaN t goes
// there too and comes back as a NaN point.
cloth_point point_of(const setup& s)
{
    double x = 0.0;
    double y = 0.0;
    if (s.t > series_limit) {
        fresnel_sums(s.t, &x, &y);
    } else {
        series_sums(s.t, &x, &y);
    }
    return scaled(s, x, y);
}

}  // namespace

// One stream of terms in t^m, m = 2, 3, ..., even powers to x and odd
// powers to y, the sign changing from pair to pair.
int series_sums(double t, double* xs, double* ys)
{
    double x = 1.0;
    double y = t / 3.0;
    double z = -y;
    std::int16_t k = 1;
    std::int16_t sw = 0;
    while (going(z)) {
        const factors c = factors_of(k);
        z = (((c.c1 * t) * z) / c.c3) / c.c0;
        if (sw == 0) {
            x = x + z;
            sw = 1;
        } else {
            y = y + z;
            sw = 0;
            z = -z;
        }
        k = static_cast<std::int16_t>(k + 1);
    }
    *xs = x;
    *ys = y;
    return k - 1;
}

cloth_point evaluate(double a, double l)
{
    // Both tested, not their product: a*l underflows to 0 for a tiny a and l
    // whose point is still there to compute.
    if (a == 0.0 || l == 0.0) {
        return {0.0, 0.0, 0.0, 0.0};
    }
    return point_of(setup_of(a, l));
}

void evaluate_lanes(double a, const double* l, int n, lockstep_points& out)
{
    // l, and 0 past n: those lanes' points are 0.
    double lv[lockstep];
    for (int i = 0; i < lockstep; ++i) {
        lv[i] = i < n ? l[i] : 0.0;
    }
    // Asked once a call, as sincos_lanes asks.
    constexpr int (*forms[])(double, const double (&)[lockstep], lockstep_points&) = {
        series_forms::narrow_points, series_forms::wide_points, series_forms::widest_points};
    const int rare = forms[registers::best()](a, lv, out);
    // Almost always none: the lanes whose set-up leaves the normal doubles
    // and those beyond the series limit, evaluated one by one.
    for (int i = 0; rare != 0 && i < lockstep; ++i) {
        if ((rare & (1 << i)) != 0) {
            const cloth_point p = evaluate(a, lv[i]);
            out.r[i] = p.r;
            out.t[i] = p.t;
            out.x[i] = p.x;
            out.y[i] = p.y;
        }
    }
}

void evaluate_lockstep(double a, const double* l, cloth_point* out, int n)
{
    lockstep_points p;
    evaluate_lanes(a, l, n, p);
    for (int i = 0; i < n; ++i) {
        out[i] = {p.r[i], p.t[i], p.x[i], p.y[i]};
    }
}

double clothoid(double a, double l)
{
    if (a == 0.0 || l == 0.0) {
        cloth.a = 0.0;
        cloth.l = 0.0;
        cloth.r = 0.0;
        cloth.t = 0.0;
        cloth.x = 0.0;
        cloth.y = 0.0;
        return 0.0;
    }
    const setup s = setup_of(a, l);
    const cloth_point p = point_of(s);
    cloth.x = p.x;
    cloth.y = p.y;
    cloth.a = a;
    cloth.r = p.r;
    cloth.l = l;
    cloth.t = p.t;
    // Centre of the circle of curvature.  The radius a^2/|l| carries the sign
    // of a and is taken in drawing units, like cloth.x and cloth.y.
    const double rad = (cloth.a / s.ul) * 1000.0;
    const trig::sin_cos turn = trig::sincos(cloth.t);
    cloth.xm = cloth.x - rad * turn.s;
    cloth.dr = cloth.y + rad * (turn.c - 1.0);
    return p.r;
}

}  // namespace clothoid
