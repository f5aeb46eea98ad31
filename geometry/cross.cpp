#include "geometry/geometry.h"

namespace geometry {

crs_rec crs = {0.0, 0.0};

int cross(double a1x, double a1y, double a2x, double a2y,
          double b1x, double b1y, double b2x, double b2y)
{
    // Direction of line A; atan2(0, 0) when a1 equals a2 lays A along the x axis.
    const double ha = trig::atan2(a2y - a1y, a2x - a1x);

    // Both points of line B in the frame of line A, where A is the x axis.
    wl_henkan(ha, a1x, a1y, b1x, b1y);
    const double x1 = henkan.x;
    const double y1 = henkan.y;
    wl_henkan(ha, a1x, a1y, b2x, b2y);
    const double x2 = henkan.x;
    const double y2 = henkan.y;

    // Parallel (either way), lying on A, or b1 equal to b2: no crossing.
    // Exact comparisons: nearly parallel lines cross far away.
    const double ta = trig::atan2(y2 - y1, x2 - x1);
    if (trig::sin(ta) == 0.0 || y2 == y1) {
        return 0;
    }

    // Where line B meets the x axis of the frame of line A.
    const double l = (-y1) * (x2 - x1) / (y2 - y1) + x1;

    lw_henkan(ha, a1x, a1y, l, 0.0);
    crs.x = henkan.x;
    crs.y = henkan.y;
    return 1;
}

}  // namespace geometry
