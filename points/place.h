// The points of a run: the frame every station shares, and the placing of
// the offset point of one station in the drawing frame.
#ifndef CLOTHOID_POINTS_PLACE_H
#define CLOTHOID_POINTS_PLACE_H

#include "geometry/plane.h"

namespace points {

// What every station of a run shares.
struct frame {
    double a;         // |A|
    double curve;     // +1 when A is positive, -1 when negative
    double wid;       // width in drawing units (times 1000)
    double hp1x;      // start point of the clothoid
    double hp1y;
    double hp_angle;  // direction of the initial tangent

    static constexpr double pi = 0x1.921fb54442d18p+1;  // atan2(0, -1), the double nearest pi
};

// A point as the point list writes it: y first.
struct point {
    double y;
    double x;
};

// The offset point of station l: clothoid point and tangent angle, moved by
// the width across the tangent, mirrored across the initial tangent for a
// negative A, and carried into the drawing frame.  The bits are those of
// clothoid, rec and lw_henkan twice; what does not depend on the station is
// worked out once: the offset vector (rectangular) and the turn by the
// initial tangent's direction.  A value: it touches no global, and may be
// copied byte for byte and used from any number of threads at once.
class placer {
public:
    placer() = default;  // a placer to copy another into
    explicit placer(const frame& f);
    point at(double l) const;

    // at(l[i]) into out[i] for i < n, 1 <= n <= clothoid::lockstep, the
    // clothoid points of the n stations evaluated side by side.
    void at(const double* l, point* out, int n) const;

private:
    // The point from sin and cos of the tangent angle and the clothoid point.
    point placed(double s, double c, double cx, double cy) const;

    frame f_{};
    double p_ = 0.0;              // offset along the tangent: rectangular(wid*curve, pi/2).x
    double q_ = 0.0;              // offset across it: rectangular(wid*curve, pi/2).y
    geometry::rotation turn_{};   // rotation_of(hp_angle)
};

// The line before the first station: the start point of the clothoid hp1
// in the drawing, when the first station l1 is not 0 (when it is 0 the
// first station's own point stands there).
struct first_line {
    bool given;
    point p;
};
first_line start_point(const frame& f, double l1);

}  // namespace points

#endif
