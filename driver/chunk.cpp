/*
 * Turns a row of stations into lines of text in batches of at most lockstep, counting bytes and
 * lines as it goes, and stops at the first point that is not finite.
 */
#include "driver/chunk.h"

#include <algorithm>
#include <cmath>

#include "clothoid/clothoid.h"
#include "io/format.h"

namespace driver {

void chunk::format(const points::placer& placing, char* text)
{
    // A copy advances, so from still holds the first station afterwards.
    points::stations st = from;
    len = 0;
    lines = 0;
    lost = false;
    double l[clothoid::lockstep];
    points::point p[clothoid::lockstep];
    for (int taken = 0, n; taken < count; taken += n) {
        n = st.next(l, std::min(clothoid::lockstep, count - taken));
        placing.at(l, p, n);
        for (int j = 0; j < n; ++j) {
            if (!std::isfinite(p[j].x) || !std::isfinite(p[j].y)) {
                lost = true;
                lost_at = l[j];
                return;
            }
            len += io::format_line(p[j].y, p[j].x, text + len);
            ++lines;
        }
    }
}

}  // namespace driver
