#include "driver/station.h"

#include "clothoid/clothoid.h"
#include "geometry/geometry.h"

namespace driver {

placer::placer(const frame& f) : f_(f), turn_(geometry::rotation_of(f.hp_angle))
{
    // The offset as a vector of the tangent frame: wid*curve across the
    // tangent, and a residue of about 6.1e-17 of it along the tangent, as
    // cos(pi/2) of the double pi/2 is not 0.
    geometry::rec(f.wid * f.curve, f.pi / 2.0);
    p_ = geometry::pol.x;
    q_ = geometry::pol.y;
}

point placer::at(double l) const
{
    using clothoid::cloth;

    clothoid::clothoid(f_.a, l);
    const double tau = cloth.t;
    const double cx = cloth.x;
    const double cy = cloth.y;

    // lw_henkan(tau, cx, cy, p, q), then lw_henkan(hp_angle, hp1x, hp1y, x,
    // y*curve) with the turn from the constructor.
    const geometry::henkan_rec c = geometry::carry_out(geometry::rotation_of(tau), cx, cy, p_, q_);
    const geometry::henkan_rec d = geometry::carry_out(turn_, f_.hp1x, f_.hp1y, c.x, c.y * f_.curve);
    return {d.y, d.x};
}

}  // namespace driver
