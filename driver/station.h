// Placing the offset point of one station in the drawing frame.
#ifndef CLOTHOID_DRIVER_STATION_H
#define CLOTHOID_DRIVER_STATION_H

namespace driver {

// What every station of a run shares.
struct frame {
    double a;         // |A|
    double curve;     // +1 when A is positive, -1 when negative
    double wid;       // width in drawing units (times 1000)
    double pi;        // atan2(0, -1)
    double hp1x;      // start point of the clothoid
    double hp1y;
    double hp_angle;  // direction of the initial tangent
};

// A point as the point list writes it: y first.
struct point {
    double y;
    double x;
};

// The offset point of station l: clothoid point and tangent angle, moved by
// the width across the tangent, mirrored across the initial tangent for a
// negative A, and carried into the drawing frame.  Calls clothoid, rec and
// lw_henkan twice.
point place(const frame& f, double l);

// The same points as place(), bit for bit, with what does not depend on the
// station worked out once: the offset vector that rec gives, and the sines
// and cosines that lw_henkan takes of the initial tangent's direction.  Per
// station it calls clothoid and evaluates the three sines and cosines of the
// tangent angle that lw_henkan evaluates, in the same expressions.
class placer {
public:
    explicit placer(const frame& f);
    point at(double l) const;

private:
    frame f_;
    double p_;        // offset along the tangent: wid*curve*cos(pi/2)
    double q_;        // offset across it: wid*curve*sin(pi/2)
    double cos_neg_;  // cos(-hp_angle)
    double sin_neg_;  // sin(-hp_angle)
    double cos_;      // cos(hp_angle)
};

}  // namespace driver

#endif
