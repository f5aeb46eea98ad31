#include "driver/station.h"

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

}  // namespace driver
