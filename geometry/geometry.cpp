#include "geometry/geometry.h"

#include <cmath>

namespace geometry {

henkan_rec henkan = {0.0, 0.0};
pol_rec pol = {0.0, 0.0, 0.0, 0.0};

void lw_henkan(double a, double x0, double y0, double x, double y)
{
    // The negated angle in the first three evaluations, a itself in the last
    // (see rotation_of).
    const henkan_rec p = carry_out(rotation_of(a), x0, y0, x, y);
    henkan.x = p.x;
    henkan.y = p.y;
}

void wl_henkan(double a, double x0, double y0, double x, double y)
{
    henkan.x = trig::cos(a) * (x - x0) + trig::sin(a) * (y - y0);
    henkan.y = trig::sin(a) * (x0 - x) + trig::cos(a) * (y - y0);
}

double pola(double x, double y)
{
    pol.x = x;
    pol.y = y;
    if (y == 0.0) {
        // -0 compares equal to 0, so both zeros take this branch.
        pol.a = (x >= 0.0) ? 0.0 : trig::atan2(0.0, -1.0);
    } else {
        pol.a = trig::atan2(y, x);
    }
    pol.l = std::sqrt(x * x + y * y);
    return pol.a;
}

void rec(double l, double a)
{
    pol.x = l * trig::cos(a);
    pol.y = l * trig::sin(a);
}

}  // namespace geometry
