#include "clothoid/clothoid.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace clothoid {

cloth_rec cloth = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

namespace {

// Stop threshold of the series: the loop ends right after the first term of
// magnitude 1e-8 or less has been added.
constexpr double eps = 1e-8;

}  // namespace

// One stream of terms in t^m, m = 2, 3, ..., even powers to x and odd
// powers to y, the sign changing from pair to pair.
int series_sums(double t, double* xs, double* ys)
{
    double x = 1.0;
    double y = t / 3.0;
    double z = -y;
    std::int16_t k = 1;
    std::int16_t sw = 0;
    // The second test ends the loop once a term has overflowed: an infinite
    // z would otherwise stay above the threshold for ever.
    while (std::fabs(z) > eps && std::fabs(z) <= std::numeric_limits<double>::max()) {
        const auto c1 = static_cast<std::int16_t>(2 * k + 1);
        const auto c3 = static_cast<std::int16_t>(2 * k + 3);
        const auto c0 = static_cast<std::int16_t>(k + 1);
        z = (((static_cast<double>(c1) * t) * z) / static_cast<double>(c3)) / static_cast<double>(c0);
        if (sw == 0) {
            x = x + z;
            sw = 1;
        } else {
            y = y + z;
            sw = 0;
            z = -z;
        }
        k = static_cast<std::int16_t>(k + 1);
    }
    *xs = x;
    *ys = y;
    return k - 1;
}

double clothoid(double a, double l)
{
    // Both tested, not their product: a*l underflows to 0 for a tiny a and l
    // whose point is still there to compute.
    if (a == 0.0 || l == 0.0) {
        cloth.a = 0.0;
        cloth.l = 0.0;
        cloth.r = 0.0;
        cloth.t = 0.0;
        cloth.x = 0.0;
        cloth.y = 0.0;
        return 0.0;
    }
    const double r = (a * a) / l;
    double t = (l / 2.0) / r;
    double ul = std::sqrt(2.0 * std::fabs(t));
    double scale = a * ul;  // sign(a) |l|, the length the sums are taken of
    if (!std::isnormal(a * a) || !std::isnormal(r) || !std::isnormal(t)) {
        // a*a, the radius or t has lost digits below the normal doubles (or
        // left their range): the tangent angle from |l|/|a| unsquared, and the
        // scale from l itself, where sqrt(2t) would lose it with t.  At an
        // infinite or NaN angle the point stays lost, as it was.
        ul = std::fabs(l / a);
        t = (ul * ul) / 2.0;
        scale = std::isfinite(t) ? std::copysign(std::fabs(l), a) : a * t;
    }
    double x = 0.0;
    double y = 0.0;
    // Up to the series limit the series decides every bit of the point; a
    // NaN t goes there too and comes back as a NaN point.
    if (t > series_limit) {
        fresnel_sums(t, &x, &y);
    } else {
        series_sums(t, &x, &y);
    }
    cloth.x = (scale * x) * 1000.0;
    cloth.y = (scale * y) * 1000.0;
    cloth.a = a;
    cloth.r = r;
    cloth.l = l;
    cloth.t = t;
    // Centre of the circle of curvature.  The radius a^2/|l| carries the sign
    // of a and is taken in drawing units, like cloth.x and cloth.y.
    const double rad = (cloth.a / ul) * 1000.0;
    cloth.xm = cloth.x - rad * std::sin(cloth.t);
    cloth.dr = cloth.y + rad * (std::cos(cloth.t) - 1.0);
    return r;
}

}  // namespace clothoid
