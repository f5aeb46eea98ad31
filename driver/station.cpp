#include "driver/station.h"

#include <cmath>

#include "clothoid/clothoid.h"
#include "geometry/geometry.h"

namespace driver {

point place(const frame& f, double l)
{
    using clothoid::cloth;
    using geometry::henkan;
    using geometry::pol;

    clothoid::clothoid(f.a, l);
    const double tau = cloth.t;
    const double cx = cloth.x;
    const double cy = cloth.y;

    // The offset as a vector of the tangent frame: wid*curve across the
    // tangent, and a residue of about 6.1e-17 of it along the tangent, as
    // cos(pi/2) of the double pi/2 is not 0.
    geometry::rec(f.wid * f.curve, f.pi / 2.0);
    const double p = pol.x;
    const double q = pol.y;

    geometry::lw_henkan(tau, cx, cy, p, q);
    const double x = henkan.x;
    const double y = henkan.y;

    geometry::lw_henkan(f.hp_angle, f.hp1x, f.hp1y, x, y * f.curve);
    return {henkan.y, henkan.x};
}

placer::placer(const frame& f)
    : f_(f),
      p_((f.wid * f.curve) * std::cos(f.pi / 2.0)),
      q_((f.wid * f.curve) * std::sin(f.pi / 2.0)),
      cos_neg_(std::cos(-f.hp_angle)),
      sin_neg_(std::sin(-f.hp_angle)),
      cos_(std::cos(f.hp_angle))
{
}

point placer::at(double l) const
{
    using clothoid::cloth;

    clothoid::clothoid(f_.a, l);
    const double tau = cloth.t;
    const double cx = cloth.x;
    const double cy = cloth.y;

    // lw_henkan(tau, cx, cy, p, q), term for term.
    const double c = std::cos(-tau);
    const double s = std::sin(-tau);
    const double x = (c * p_ + s * q_) + cx;
    const double y = (s * (-p_) + std::cos(tau) * q_) + cy;

    // lw_henkan(hp_angle, hp1x, hp1y, x, y*curve), with the sines and
    // cosines of hp_angle from the constructor.
    const double yc = y * f_.curve;
    return {(sin_neg_ * (-x) + cos_ * yc) + f_.hp1y, (cos_neg_ * x + sin_neg_ * yc) + f_.hp1x};
}

}  // namespace driver
