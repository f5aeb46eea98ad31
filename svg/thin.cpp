#include "svg/thin.h"

#include <algorithm>
#include <cmath>

#include "geometry/trig.h"
#include "svg/layout.h"

namespace svg {

void thinner::add(dot p)
{
    ++count_;
    if (count_ == 1) {
        out_.line.push_back({p, false});
        start_run(p);
        last_ = p;
        return;
    }
    const bool band = close(last_, p);
    if (!last_band_ && !band) {
        out_.circles.push_back(last_);
    }
    if (pending_ && (band != band_ || !covers(p))) {
        keep_last();
    }
    if (!pending_) {
        band_ = band;
        pending_ = true;
    }
    last_ = p;
    last_band_ = band;
}

void thinner::finish()
{
    if (count_ == 0) {
        return;
    }
    if (pending_) {
        keep_last();
    }
    if (!last_band_) {
        out_.circles.push_back(last_);
    }
}

thinner::offset thinner::pixels(dot p) const
{
    return {(p.h - anchor_.h) * kh_, (p.v - anchor_.v) * kv_};
}

bool thinner::covers(dot p)
{
    const double tol = detail_.tolerance;
    if (tol <= 0.0) {
        return false;
    }
    const offset u = pixels(p);
    const offset w = pixels(last_);
    const double dp = length(u.x, u.y);
    const double dw = length(w.x, w.y);
    // Points beyond p would hang over the end of the line.
    if (!std::isfinite(dp) || !std::isfinite(dw) || dp < std::max(reach_, dw)) {
        return false;
    }
    // last_ lies within tol of the line from the anchor in the directions
    // within asin(tol / dw) of its own; closer than tol, in any direction.
    // Each such range is narrower than pi, and so is what is left of them,
    // so angles measured from the first one's middle never wrap around.
    // The half-angle asin(tol / dw) is taken as the angle of the right
    // triangle of hypotenuse dw and opposite side tol, whose other side is
    // the square root of (dw - tol)(dw + tol), a product free of the
    // cancellation of dw^2 - tol^2: trig's atan2 and a square root, the
    // same bits on every platform, where std::asin's are the C library's.
    if (dw > tol) {
        const double half = trig::atan2(tol, std::sqrt((dw - tol) * (dw + tol)));
        if (!wedge_) {
            wedge_ = true;
            ref_x_ = w.x / dw;
            ref_y_ = w.y / dw;
            lo_ = -half;
            hi_ = half;
        } else {
            const double a = trig::atan2(ref_x_ * w.y - ref_y_ * w.x, ref_x_ * w.x + ref_y_ * w.y);
            lo_ = std::max(lo_, a - half);
            hi_ = std::min(hi_, a + half);
        }
    }
    if (wedge_) {
        // dp >= dw > tol here: p has a direction.
        const double a = trig::atan2(ref_x_ * u.y - ref_y_ * u.x, ref_x_ * u.x + ref_y_ * u.y);
        if (!(lo_ <= a && a <= hi_)) {
            return false;
        }
    }
    reach_ = std::max(reach_, dw);
    return true;
}

void thinner::keep_last()
{
    out_.line.push_back({last_, band_});
    start_run(last_);
    pending_ = false;
}

// The scales of the box as it is now: the points read later can only make
// the picture's pixels larger.
void thinner::start_run(dot anchor)
{
    anchor_ = anchor;
    const scales k = max_scales(pic_.box, pic_.equal);
    kh_ = k.h;
    kv_ = k.v;
    wedge_ = false;
    reach_ = 0.0;
}

bool thinner::close(dot a, dot b) const
{
    const scales k = max_scales(pic_.box, pic_.equal);
    const double dh = (b.h - a.h) * k.h;
    const double dv = (b.v - a.v) * k.v;
    return length(dh, dv) < detail_.band_gap;
}

}  // namespace svg
