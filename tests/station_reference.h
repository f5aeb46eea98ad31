// The offset point of one station by the plain calls, as the tool's steps
// name them: clothoid, rec, then lw_henkan twice, each record read right
// after its call.  The slow reference of placer, which must give its bits.
#ifndef CLOTHOID_TESTS_STATION_REFERENCE_H
#define CLOTHOID_TESTS_STATION_REFERENCE_H

#include <cmath>

#include "clothoid/clothoid.h"
#include "points/place.h"
#include "geometry/geometry.h"

namespace reference {

inline points::point plain_station(const points::frame& f, double l)
{
    using clothoid::cloth;
    using geometry::henkan;
    using geometry::pol;

    clothoid::clothoid(f.a, l);
    const double tau = cloth.t;
    const double cx = cloth.x;
    const double cy = cloth.y;

    const double pi = std::atan2(0.0, -1.0);
    geometry::rec(f.wid * f.curve, pi / 2.0);
    const double p = pol.x;
    const double q = pol.y;

    geometry::lw_henkan(tau, cx, cy, p, q);
    const double x = henkan.x;
    const double y = henkan.y;

    geometry::lw_henkan(f.hp_angle, f.hp1x, f.hp1y, x, y * f.curve);
    return {henkan.y, henkan.x};
}

}  // namespace reference

#endif
