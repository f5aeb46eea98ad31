#include "clothoid/clothoid.h"

#include <cmath>
#include <limits>

#include "clothoid/lanes.h"
#include "clothoid/series.h"
#include "geometry/register_tables.h"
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

// setup_of for the stations of a lockstep at once, lanes past n and those
// of the degenerate case marked in zero and set to 0.  On x86-64 the
// divisions and square roots of the lanes go two to an SSE2 register
// (geometry/registers.h): each
// lane's operations are setup_of's IEEE operations in its order, so its
// bits; a lane whose a^2, radius or t is no normal double is then set up
// again by setup_of itself, which takes another way there.
static void setups_of(double a, const double* l, int n, setup (&s)[lockstep], bool (&zero)[lockstep])
{
    double lv[lockstep];
    for (int i = 0; i < lockstep; ++i) {
        zero[i] = i >= n || a == 0.0 || l[i] == 0.0;
        lv[i] = zero[i] ? 1.0 : l[i];
    }
#ifdef CLOTHOID_REGISTERS
    using r = registers::sse2_x2;
    constexpr int w = r::width;
    const double aa = a * a;
    const r::reg low = r::set(std::numeric_limits<double>::min());
    const r::reg high = r::set(std::numeric_limits<double>::max());
    for (int i = 0; i < lockstep; i += w) {
        const r::reg lw = r::load(lv + i);
        const r::reg rv = r::div(r::set(aa), lw);
        const r::reg t = r::div(r::div(lw, r::set(2.0)), rv);
        const r::reg ul = r::sqrt(r::mul(r::set(2.0), r::abs(t)));
        const r::reg scale = r::mul(r::set(a), ul);
        const r::reg mr = r::abs(rv);
        const r::reg mt = r::abs(t);
        const r::mask normal = r::both(r::both(r::at_least(mr, low), r::at_most(mr, high)),
                                       r::both(r::at_least(mt, low), r::at_most(mt, high)));
        const int normal_bits = std::isnormal(aa) ? r::bits(normal) : 0;
        double rs[w];
        double ts[w];
        double uls[w];
        double scales[w];
        r::store(rs, rv);
        r::store(ts, t);
        r::store(uls, ul);
        r::store(scales, scale);
        for (int j = 0; j < w; ++j) {
            if (zero[i + j]) {
                s[i + j] = {0.0, 0.0, 0.0, 0.0};
            } else if ((normal_bits & (1 << j)) != 0) {
                s[i + j] = {rs[j], ts[j], uls[j], scales[j]};
            } else {
                s[i + j] = setup_of(a, lv[i + j]);
            }
        }
    }
#else
    for (int i = 0; i < lockstep; ++i) {
        s[i] = zero[i] ? setup{0.0, 0.0, 0.0, 0.0} : setup_of(a, lv[i]);
    }
#endif
}

void evaluate_lockstep(double a, const double* l, cloth_point* out, int n)
{
    // Lanes past n, and lanes of the degenerate case, take no term.
    setup s[lockstep];
    bool zero[lockstep];
    setups_of(a, l, n, s, zero);
    double t[lockstep];
    bool skip[lockstep];
    for (int i = 0; i < lockstep; ++i) {
        t[i] = s[i].t;
        skip[i] = zero[i] || t[i] > series_limit;
    }
    double x[lockstep];
    double y[lockstep];
    // Asked at every call, as sincos_lanes asks: a test of flags set at the
    // program's start.
    if (series_forms::wide_there()) {
        series_forms::wide(t, skip, x, y);
    } else {
        series_forms::narrow(t, skip, x, y);
    }
    for (int i = 0; i < n; ++i) {
        if (zero[i]) {
            out[i] = {0.0, 0.0, 0.0, 0.0};
            continue;
        }
        if (t[i] > series_limit) {
            fresnel_sums(t[i], &x[i], &y[i]);
        }
        out[i] = scaled(s[i], x[i], y[i]);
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
