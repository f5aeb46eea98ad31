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

// setup_of for the stations of a lockstep at once, into the lanes of s;
// returns the lanes past n and those of the degenerate case, bit i for
// lane i, which are set to 0.  The divisions and square roots of the lanes
// go to the registers of form (series_forms; the plain lanes where there
// are none): each lane's operations are setup_of's IEEE operations in its
// order, so its bits; a lane whose a^2, radius or t is no normal double is
// then set up again by setup_of itself, which takes another way there.
static int setups_of(registers::form form, double a, const double* l, int n, setup_lanes& s)
{
    constexpr int all = (1 << lockstep) - 1;
    // A zero lane is set up from l = 1, which keeps its divisions clear of
    // 0/0, and set to 0 after; l is read only below n.
    double lv[lockstep];
    int zero = a == 0.0 ? all : all & ~((1 << n) - 1);
    for (int i = 0; i < n; ++i) {
        zero |= static_cast<int>(l[i] == 0.0) << i;
        lv[i] = l[i] == 0.0 ? 1.0 : l[i];
    }
    for (int i = n; i < lockstep; ++i) {
        lv[i] = 1.0;
    }
    constexpr int (*forms[])(double, const double (&)[lockstep], setup_lanes&) = {
        series_forms::narrow_setups, series_forms::wide_setups, series_forms::widest_setups};
    const int normal = forms[form](a, lv, s);
    const int normal_bits = std::isnormal(a * a) ? normal : 0;
    // Almost always none.
    const int redo = zero | (all & ~normal_bits);
    for (int i = 0; redo != 0 && i < lockstep; ++i) {
        if ((zero & (1 << i)) != 0) {
            s.r[i] = 0.0;
            s.t[i] = 0.0;
            s.ul[i] = 0.0;
            s.scale[i] = 0.0;
        } else if ((normal_bits & (1 << i)) == 0) {
            const setup one = setup_of(a, lv[i]);
            s.r[i] = one.r;
            s.t[i] = one.t;
            s.ul[i] = one.ul;
            s.scale[i] = one.scale;
        }
    }
    return zero;
}

void evaluate_lanes(double a, const double* l, int n, lockstep_points& out)
{
    setup_lanes s;
    // Asked once a call, as sincos_lanes asks.
    const registers::form form = registers::best();
    const int zero = setups_of(form, a, l, n, s);
    // A zero lane's t is 0, whose first term is 0: it takes no term.  The
    // lanes beyond the series limit take none either, and their sums come
    // from fresnel_sums.
    bool skip[lockstep];
    bool far = false;
    for (int i = 0; i < lockstep; ++i) {
        skip[i] = s.t[i] > series_limit;
        far |= skip[i];
    }
    double x[lockstep];
    double y[lockstep];
    constexpr void (*forms[])(const double (&)[lockstep], const bool (&)[lockstep], double (&)[lockstep],
                              double (&)[lockstep]) = {series_forms::narrow, series_forms::wide,
                                                       series_forms::widest};
    forms[form](s.t, skip, x, y);
    if (far) {
        for (int i = 0; i < lockstep; ++i) {
            if (skip[i]) {
                fresnel_sums(s.t[i], &x[i], &y[i]);
            }
        }
    }
    // scaled() lane by lane.
    for (int i = 0; i < lockstep; ++i) {
        out.r[i] = s.r[i];
        out.t[i] = s.t[i];
        out.x[i] = (s.scale[i] * x[i]) * 1000.0;
        out.y[i] = (s.scale[i] * y[i]) * 1000.0;
    }
    // A zero lane's point is 0, as evaluate() gives it: set outright,
    // not left to its scale of 0 times its sums of 1 and 0.
    for (int i = 0; zero != 0 && i < lockstep; ++i) {
        if ((zero & (1 << i)) != 0) {
            out.x[i] = 0.0;
            out.y[i] = 0.0;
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
