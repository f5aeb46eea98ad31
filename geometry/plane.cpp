/*
 * Moves points between frames and converts vectors to and from polar form; both carry_out
 * overloads end in the same inner routine, which keeps their bits equal.
 */
#include "geometry/plane.h"

#include <cmath>

#include "geometry/turn.h"

namespace geometry {

rotation rotation_of(double a)
{
    return inner::rotation_of(a);
}

point carry_out(const rotation& r, double x0, double y0, double x, double y)
{
    return inner::carry_out(r, x0, y0, x, y);
}

point carry_out(double a, double x0, double y0, double x, double y)
{
    return inner::carry_out(inner::rotation_of(a), x0, y0, x, y);
}

point carry_in(double a, double x0, double y0, double x, double y)
{
    // With a = pi/2 and origin (1, 0), the outer point (1, 2) becomes about (2, 0).
    return {trig::cos(a) * (x - x0) + trig::sin(a) * (y - y0), trig::sin(a) * (x0 - x) + trig::cos(a) * (y - y0)};
}

polar polar_of(double x, double y)
{
    double a = 0.0;
    // A NaN y fails this test and goes to atan2.
    if (y == 0.0) {
        // -0 compares equal to 0, so both zeros take this branch.
        a = (x >= 0.0) ? 0.0 : trig::atan2(0.0, -1.0);
    } else {
        a = trig::atan2(y, x);
    }
    return {a, std::sqrt(x * x + y * y)};
}

point rectangular(double l, double a)
{
    return {l * trig::cos(a), l * trig::sin(a)};
}

}  // namespace geometry
