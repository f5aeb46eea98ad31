#include "geometry/plane.h"

namespace geometry {

std::optional<point> crossing(double a1x, double a1y, double a2x, double a2y,
                              double b1x, double b1y, double b2x, double b2y)
{
    // Direction of line A; atan2(0, 0) when a1 equals a2 lays A along the x axis.
    const double ha = trig::atan2(a2y - a1y, a2x - a1x);

    // Both points of line B in the frame of line A, where A is the x axis.
    const point b1 = carry_in(ha, a1x, a1y, b1x, b1y);
    const point b2 = carry_in(ha, a1x, a1y, b2x, b2y);

    // Parallel (either way), lying on A, or b1 equal to b2: no crossing.
    // Exact comparisons: nearly parallel lines cross far away.
    const double ta = trig::atan2(b2.y - b1.y, b2.x - b1.x);
    if (trig::sin(ta) == 0.0 || b2.y == b1.y) {
        return std::nullopt;
    }

    // Where line B meets the x axis of the frame of line A.
    const double l = (-b1.y) * (b2.x - b1.x) / (b2.y - b1.y) + b1.x;
    return carry_out(ha, a1x, a1y, l, 0.0);
}

}  // namespace geometry
