#include "geometry/geometry.h"

namespace geometry {

henkan_rec henkan = {0.0, 0.0};
pol_rec pol = {0.0, 0.0, 0.0, 0.0};
crs_rec crs = {0.0, 0.0};

void lw_henkan(double a, double x0, double y0, double x, double y)
{
    henkan = carry_out(a, x0, y0, x, y);
}

void wl_henkan(double a, double x0, double y0, double x, double y)
{
    henkan = carry_in(a, x0, y0, x, y);
}

double pola(double x, double y)
{
    const polar p = polar_of(x, y);
    pol = {p.a, p.l, x, y};
    return pol.a;
}

void rec(double l, double a)
{
    const point p = rectangular(l, a);
    pol.x = p.x;
    pol.y = p.y;
}

int cross(double a1x, double a1y, double a2x, double a2y,
          double b1x, double b1y, double b2x, double b2y)
{
    const std::optional<point> c = crossing(a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y);
    if (!c) {
        // henkan as the routine has always left it: the last point it
        // carried into the frame of line A, b2.
        henkan = carry_in(trig::atan2(a2y - a1y, a2x - a1x), a1x, a1y, b2x, b2y);
        return 0;
    }
    henkan = *c;
    crs = {c->x, c->y};
    return 1;
}

}  // namespace geometry
