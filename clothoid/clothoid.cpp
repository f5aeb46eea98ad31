#include "clothoid/clothoid.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/trig.h"

// On x86-64, SSE2 is always there (and the scalar double arithmetic is SSE2
// too): the lockstep series takes it directly, two lanes a register.
// Elsewhere, or built with CLOTHOID_PORTABLE_LANES, the plain loops.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_M_ARM64EC) && !defined(CLOTHOID_PORTABLE_LANES)
#define CLOTHOID_SSE2_LANES 1
#include <emmintrin.h>
#endif

namespace clothoid {

cloth_rec cloth = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

namespace {

// Stop threshold of the series: the loop ends right after the first term of
// magnitude 1e-8 or less has been added.
constexpr double eps = 1e-8;

// The loop goes on while the term formed last is above the threshold and
// finite: an infinite z would otherwise stay above the threshold for ever.
bool going(double z)
{
    return std::fabs(z) > eps && std::fabs(z) <= std::numeric_limits<double>::max();
}

// The factors of the term formed with counter k, in 16-bit arithmetic.
struct factors {
    double c1;  // 2k + 1
    double c3;  // 2k + 3
    double c0;  // k + 1
};

factors factors_of(std::int16_t k)
{
    return {static_cast<double>(static_cast<std::int16_t>(2 * k + 1)),
            static_cast<double>(static_cast<std::int16_t>(2 * k + 3)),
            static_cast<double>(static_cast<std::int16_t>(k + 1))};
}

// What the sums of a call are taken for: the radius a^2/l, the tangent
// angle t, ul = |l|/|a| and the scale sign(a) |l|.  For a and l not 0.
struct setup {
    double r;
    double t;
    double ul;
    double scale;
};

setup setup_of(double a, double l)
{
    const double r = (a * a) / l;
    double t = (l / 2.0) / r;
    double ul = std::sqrt(2.0 * std::fabs(t));
    double scale = a * ul;
    if (!std::isnormal(a * a) || !std::isnormal(r) || !std::isnormal(t)) {
        // a*a, the radius or t has lost digits below the normal doubles (or
        // left their range): the tangent angle from |l|/|a| unsquared, and the
        // scale from l itself, where sqrt(2t) would lose it with t.  At an
        // infinite or NaN angle the point stays lost, as it was.
        ul = std::fabs(l / a);
        t = (ul * ul) / 2.0;
        scale = std::isfinite(t) ? std::copysign(std::fabs(l), a) : a * t;
    }
    return {r, t, ul, scale};
}

// The point from the normalised sums: L times X/L and Y/L, in drawing units.
cloth_point scaled(const setup& s, double x, double y)
{
    return {s.r, s.t, (s.scale * x) * 1000.0, (s.scale * y) * 1000.0};
}

// The point of a call: the sums of its tangent angle, scaled.  Up to the
// series limit the series decides every bit of the point; a NaN t goes
// there too and comes back as a NaN point.
cloth_point point_of(const setup& s)
{
    double x = 0.0;
    double y = 0.0;
    if (s.t > series_limit) {
        fresnel_sums(s.t, &x, &y);
    } else {
        series_sums(s.t, &x, &y);
    }
    return scaled(s, x, y);
}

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
    while (going(z)) {
        const factors c = factors_of(k);
        z = (((c.c1 * t) * z) / c.c3) / c.c0;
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

cloth_point evaluate(double a, double l)
{
    // Both tested, not their product: a*l underflows to 0 for a tiny a and l
    // whose point is still there to compute.
    if (a == 0.0 || l == 0.0) {
        return {0.0, 0.0, 0.0, 0.0};
    }
    return point_of(setup_of(a, l));
}

namespace {

// One pass of series_sums in every lane: the term of counter k formed
// where the last term is still above the threshold and added to s (x for
// an even power, y for an odd one), the same operations in the same order
// as the scalar loop.  A lane that has reached the threshold keeps its sums
// and its last term, and so keeps failing the test.  Returns whether any
// lane took a term.  Written without branches, so that the compiler can
// turn each loop over the lanes into vector arithmetic.
template <bool to_y>
bool pass(std::int16_t k, const double (&t)[lockstep], double (&z)[lockstep], double (&s)[lockstep])
{
    const factors c = factors_of(k);
    bool any = false;
    for (int i = 0; i < lockstep; ++i) {
        const bool on = going(z[i]);
        const double zn = (((c.c1 * t[i]) * z[i]) / c.c3) / c.c0;
        s[i] = on ? s[i] + zn : s[i];
        z[i] = on ? (to_y ? -zn : zn) : z[i];
        any |= on;
    }
    return any;
}

// series_sums for lockstep tangent angles at once.  The counter, the switch
// and so the three factors are the same in every lane, as every lane starts
// at k = 1.  A lane marked in skip starts with z = 0 and takes no term.
template <typename lanes>
void series_lanes(const double (&t)[lockstep], const bool (&skip)[lockstep], double (&x)[lockstep],
                  double (&y)[lockstep])
{
    double z[lockstep];
    for (int i = 0; i < lockstep; ++i) {
        x[i] = 1.0;
        y[i] = t[i] / 3.0;
        z[i] = skip[i] ? 0.0 : -y[i];
    }
    lanes v(t, z, x, y);
    for (std::int16_t k = 1; v.template pass<false>(k); k = static_cast<std::int16_t>(k + 1)) {
        k = static_cast<std::int16_t>(k + 1);
        if (!v.template pass<true>(k)) {
            break;
        }
    }
    v.store(x, y);
}

// The lanes as plain arrays, for any processor: the sums and terms in
// place.
struct plain_lanes {
    plain_lanes(const double (&t)[lockstep], double (&z)[lockstep], double (&x)[lockstep], double (&y)[lockstep])
        : t_(t), z_(z), x_(x), y_(y)
    {
    }

    template <bool to_y>
    bool pass(std::int16_t k)
    {
        return clothoid::pass<to_y>(k, t_, z_, to_y ? y_ : x_);
    }

    void store(double (&)[lockstep], double (&)[lockstep]) const {}

    const double (&t_)[lockstep];
    double (&z_)[lockstep];
    double (&x_)[lockstep];
    double (&y_)[lockstep];
};

#ifdef CLOTHOID_SSE2_LANES
// The lanes two to an SSE2 register: pass() of plain_lanes, operation for
// operation.  Each lane's multiplications, divisions and additions round
// as the scalar ones do, the comparisons are the same (false for a NaN),
// the negation flips the sign bit as the scalar one does, and a lane that
// takes no term keeps its sum and its term bit for bit (selected, not
// added to).
struct sse2_lanes {
    static constexpr int regs = lockstep / 2;

    sse2_lanes(const double (&t)[lockstep], const double (&z)[lockstep], const double (&x)[lockstep],
               const double (&y)[lockstep])
    {
        for (int i = 0; i < regs; ++i) {
            t_[i] = _mm_loadu_pd(t + 2 * i);
            z_[i] = _mm_loadu_pd(z + 2 * i);
            x_[i] = _mm_loadu_pd(x + 2 * i);
            y_[i] = _mm_loadu_pd(y + 2 * i);
        }
    }

    template <bool to_y>
    bool pass(std::int16_t k)
    {
        const factors c = factors_of(k);
        const __m128d c1 = _mm_set1_pd(c.c1);
        const __m128d c3 = _mm_set1_pd(c.c3);
        const __m128d c0 = _mm_set1_pd(c.c0);
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d low = _mm_set1_pd(eps);
        const __m128d high = _mm_set1_pd(std::numeric_limits<double>::max());
        __m128d (&s)[regs] = to_y ? y_ : x_;
        __m128d any = _mm_setzero_pd();
        for (int i = 0; i < regs; ++i) {
            const __m128d mag = _mm_andnot_pd(sign, z_[i]);
            const __m128d on = _mm_and_pd(_mm_cmpgt_pd(mag, low), _mm_cmple_pd(mag, high));
            const __m128d zn = _mm_div_pd(_mm_div_pd(_mm_mul_pd(_mm_mul_pd(c1, t_[i]), z_[i]), c3), c0);
            s[i] = pick(on, _mm_add_pd(s[i], zn), s[i]);
            z_[i] = pick(on, to_y ? _mm_xor_pd(zn, sign) : zn, z_[i]);
            any = _mm_or_pd(any, on);
        }
        return _mm_movemask_pd(any) != 0;
    }

    void store(double (&x)[lockstep], double (&y)[lockstep]) const
    {
        for (int i = 0; i < regs; ++i) {
            _mm_storeu_pd(x + 2 * i, x_[i]);
            _mm_storeu_pd(y + 2 * i, y_[i]);
        }
    }

    // a where on is set, b elsewhere.
    static __m128d pick(__m128d on, __m128d a, __m128d b)
    {
        return _mm_or_pd(_mm_and_pd(on, a), _mm_andnot_pd(on, b));
    }

    __m128d t_[regs];
    __m128d z_[regs];
    __m128d x_[regs];
    __m128d y_[regs];
};
using fast_lanes = sse2_lanes;
#else
using fast_lanes = plain_lanes;
#endif

}  // namespace

void evaluate_lockstep(double a, const double* l, cloth_point* out, int n)
{
    // Lanes past n, and lanes of the degenerate case, take no term.
    setup s[lockstep];
    double t[lockstep];
    bool zero[lockstep];
    bool skip[lockstep];
    for (int i = 0; i < lockstep; ++i) {
        zero[i] = i >= n || a == 0.0 || l[i] == 0.0;
        s[i] = zero[i] ? setup{0.0, 0.0, 0.0, 0.0} : setup_of(a, l[i]);
        t[i] = s[i].t;
        skip[i] = zero[i] || t[i] > series_limit;
    }
    double x[lockstep];
    double y[lockstep];
    series_lanes<fast_lanes>(t, skip, x, y);
    for (int i = 0; i < n; ++i) {
        if (zero[i]) {
            out[i] = {0.0, 0.0, 0.0, 0.0};
            continue;
        }
        if (t[i] > series_limit) {
            fresnel_sums(t[i], &x[i], &y[i]);
        }
        out[i] = scaled(s[i], x[i], y[i]);
    }
}

double clothoid(double a, double l)
{
    if (a == 0.0 || l == 0.0) {
        cloth.a = 0.0;
        cloth.l = 0.0;
        cloth.r = 0.0;
        cloth.t = 0.0;
        cloth.x = 0.0;
        cloth.y = 0.0;
        return 0.0;
    }
    const setup s = setup_of(a, l);
    const cloth_point p = point_of(s);
    cloth.x = p.x;
    cloth.y = p.y;
    cloth.a = a;
    cloth.r = p.r;
    cloth.l = l;
    cloth.t = p.t;
    // Centre of the circle of curvature.  The radius a^2/|l| carries the sign
    // of a and is taken in drawing units, like cloth.x and cloth.y.
    const double rad = (cloth.a / s.ul) * 1000.0;
    const trig::sin_cos turn = trig::sincos(cloth.t);
    cloth.xm = cloth.x - rad * turn.s;
    cloth.dr = cloth.y + rad * (turn.c - 1.0);
    return p.r;
}

}  // namespace clothoid
