#include "points/place.h"

#include "clothoid/clothoid.h"
#include "clothoid/lanes.h"
#include "geometry/plane.h"
#include "geometry/turn.h"
#include "geometry/trig.h"

namespace points {

placer::placer(const frame& f) : f_(f), turn_(geometry::inner::rotation_of(f.hp_angle))
{
    // The offset as a vector of the tangent frame: wid*curve across the
    // tangent, and a residue of about 6.1e-17 of it along the tangent, as
    // cos(pi/2) of the double pi/2 is not 0.
    const geometry::point offset = geometry::rectangular(f.wid * f.curve, f.pi / 2.0);
    p_ = offset.x;
    q_ = offset.y;
}

// The clothoid point (cx, cy) with tangent angle tau, offset and carried
// into the drawing frame: lw_henkan(tau, cx, cy, p, q), then
// lw_henkan(hp_angle, hp1x, hp1y, x, y*curve) with the turn from the
// constructor.  The turn by tau from one sine and one cosine of it (s, c):
// correctly rounded, cos is even and sin odd, so c and -s are the bits of
// rotation_of(tau).
point placer::placed(double s, double c, double cx, double cy) const
{
    const geometry::rotation turn = {c, -s, c};
    const geometry::point o = geometry::inner::carry_out(turn, cx, cy, p_, q_);
    const geometry::point d = geometry::inner::carry_out(turn_, f_.hp1x, f_.hp1y, o.x, o.y * f_.curve);
    return {d.y, d.x};
}

point placer::at(double l) const
{
    const clothoid::cloth_point c = clothoid::evaluate(f_.a, l);
    const trig::sin_cos turn = trig::sincos(c.t);
    return placed(turn.s, turn.c, c.x, c.y);
}

void placer::at(const double* l, point* out, int n) const
{
    // The clothoid points and the sines and cosines stay in lanes, and
    // placed() runs over them lane by lane, which the compiler turns into
    // vector arithmetic: the same operations in the same order, unfused
    // (-ffp-contract=off), so the bits of at(l[i]).
    clothoid::lockstep_points c;
    clothoid::evaluate_lanes(f_.a, l, n, c);
    double s[clothoid::lockstep];
    double co[clothoid::lockstep];
    for (int i = 0; i < n; i += trig::lanes) {
        trig::sincos_lanes(c.t + i, s + i, co + i, n - i < trig::lanes ? n - i : trig::lanes);
    }
    for (int i = 0; i < n; ++i) {
        out[i] = placed(s[i], co[i], c.x[i], c.y[i]);
    }
}

first_line start_point(const frame& f, double l1)
{
    if (l1 == 0.0) {
        return {false, {0.0, 0.0}};
    }
    const geometry::point p = geometry::carry_out(f.hp_angle, f.hp1x, f.hp1y, 0.0, 0.0);
    return {true, {p.y, p.x}};
}

}  // namespace points
