// The fast paths of the tool's sine, cosine and arc tangent (trig.h).
//
// Each computes its value as a double-double yh + yl (an unevaluated sum of
// two doubles) with a bound E on its absolute error, and returns yh when
// the whole interval yh + yl +- E lies closer to yh than to either
// neighbour of yh (Ziv's rounding test): then yh is the correctly rounded
// value.  The kernels' relative error is below 2^-68 (the bounds are
// argued beside each step; the test takes 2^-67, and a result that is a
// power of two is always left open), so the test leaves a sine or cosine
// in about 10,000 (a sincos in about 5,000) to the slow path of
// trig_slow.cpp.
//
// All arithmetic is IEEE double with each operation rounded to nearest,
// and no fused multiply-add (the build says -ffp-contract=off): the error
// terms of two_sum and two_prod below are exact only so.

#include "geometry/trig.h"
#include "geometry/trig_slow.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/trig_fixed.h"
#include "geometry/trig_lanes.h"
#include "geometry/trig_tables.h"

// On x86-64, SSE2 is always there: sincos_lanes takes two arguments a
// register.  Elsewhere, or built with CLOTHOID_PORTABLE_LANES, one at a time.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_M_ARM64EC) && !defined(CLOTHOID_PORTABLE_LANES)
#define CLOTHOID_SSE2_TRIG 1
#include <emmintrin.h>
#endif

// The small helpers below are inlined, so that the compiler sees each
// kernel whole (the two products of the sine and cosine share a split).
#if defined(_MSC_VER)
#define TRIG_INLINE __forceinline
#else
#define TRIG_INLINE inline __attribute__((always_inline))
#endif

namespace trig {

namespace {

// ---- the lanes of SSE2: the arithmetic the kernels are written in ---------
//
// v2, four lanes in SSE2 registers; the kernels: trig_kernel.h.

#ifdef CLOTHOID_SSE2_TRIG
// Four lanes in two SSE2 registers: the two chains of operations are
// independent, so the processor overlaps them (with more, the values no
// longer fit the sixteen registers).
constexpr int regs = 2;
constexpr int group = 2 * regs;
struct v2 {
    static constexpr int width = group;
    __m128d v[regs];
};
struct m2 {
    __m128d v[regs];
};

template <typename T, typename F>
TRIG_INLINE T each(const T& a, const T& b, F f)
{
    T r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = f(a.v[i], b.v[i]);
    }
    return r;
}

TRIG_INLINE v2 all(double a)
{
    v2 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm_set1_pd(a);
    }
    return r;
}

TRIG_INLINE v2 operator+(const v2& a, const v2& b) { return each(a, b, [](__m128d p, __m128d q) { return _mm_add_pd(p, q); }); }
TRIG_INLINE v2 operator-(const v2& a, const v2& b) { return each(a, b, [](__m128d p, __m128d q) { return _mm_sub_pd(p, q); }); }
TRIG_INLINE v2 operator*(const v2& a, const v2& b) { return each(a, b, [](__m128d p, __m128d q) { return _mm_mul_pd(p, q); }); }
TRIG_INLINE v2 operator+(const v2& a, double b) { return a + all(b); }
TRIG_INLINE v2 operator-(const v2& a, double b) { return a - all(b); }
TRIG_INLINE v2 operator*(const v2& a, double b) { return a * all(b); }
TRIG_INLINE v2 operator*(double a, const v2& b) { return all(a) * b; }
TRIG_INLINE v2 operator-(double a, const v2& b) { return all(a) - b; }
TRIG_INLINE v2 operator+(double a, const v2& b) { return all(a) + b; }
TRIG_INLINE v2 operator-(const v2& a) { return each(a, all(-0.0), [](__m128d p, __m128d q) { return _mm_xor_pd(p, q); }); }
TRIG_INLINE m2 as_mask(const v2& a)
{
    m2 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = a.v[i];
    }
    return r;
}
TRIG_INLINE m2 operator<(const v2& a, const v2& b) { return as_mask(each(a, b, [](__m128d p, __m128d q) { return _mm_cmplt_pd(p, q); })); }
TRIG_INLINE m2 operator&&(const m2& a, const m2& b) { return each(a, b, [](__m128d p, __m128d q) { return _mm_and_pd(p, q); }); }
TRIG_INLINE v2 abs_of(const v2& a) { return each(all(-0.0), a, [](__m128d p, __m128d q) { return _mm_andnot_pd(p, q); }); }
TRIG_INLINE void load(const double* p, v2* a)
{
    for (int i = 0; i < regs; ++i) {
        a->v[i] = _mm_loadu_pd(p + 2 * i);
    }
}
TRIG_INLINE void store(const v2& a, double* p)
{
    for (int i = 0; i < regs; ++i) {
        _mm_storeu_pd(p + 2 * i, a.v[i]);
    }
}
// Lane j of the mask as bit j.
TRIG_INLINE int bits_of(const m2& m)
{
    int b = 0;
    for (int i = 0; i < regs; ++i) {
        b |= _mm_movemask_pd(m.v[i]) << (2 * i);
    }
    return b;
}
#endif

#include "geometry/trig_kernel.h"

#ifdef CLOTHOID_SSE2_TRIG
TRIG_INLINE m2 decided(const v2& yh, const v2& yl, const v2& e)
{
    const v2 a = abs_of(yh);
    v2 binade;
    for (int i = 0; i < regs; ++i) {
        binade.v[i] = _mm_and_pd(a.v[i], _mm_castsi128_pd(_mm_set1_epi64x(0x7ff0000000000000)));
    }
    const m2 below = abs_of(yl) + e * (1.0 + 0x1p-20) < binade * 0x1p-53;
    m2 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm_andnot_pd(_mm_cmpeq_pd(a.v[i], binade.v[i]), below.v[i]);
    }
    return r;
}
#endif

#ifdef CLOTHOID_SSE2_TRIG
struct lookup2 {
    // q: the reduction's k + 1.5 2^52, whose low bits are k mod 4.
    TRIG_INLINE void operator()(const v2& x, const v2& q, v2* a, v2* sh, v2* sl, v2* ch, v2* cl, dd<v2>* sh2,
                                dd<v2>* ch2) const
    {
        for (int r = 0; r < regs; ++r) {
            const __m128d shifted = _mm_add_pd(_mm_mul_pd(x.v[r], _mm_set1_pd(256.0)), _mm_set1_pd(shifter));
            const __m128i i = _mm_castpd_si128(shifted);
            const __m128i k = _mm_castpd_si128(q.v[r]);
            const turned e0 = entry(_mm_cvtsi128_si32(i), _mm_cvtsi128_si32(k));
            const turned e1 = entry(_mm_cvtsi128_si32(_mm_srli_si128(i, 8)), _mm_cvtsi128_si32(_mm_srli_si128(k, 8)));
            a->v[r] = _mm_mul_pd(_mm_sub_pd(shifted, _mm_set1_pd(shifter)), _mm_set1_pd(0x1p-8));
            sh->v[r] = _mm_set_pd(e1.s_hi, e0.s_hi);
            sl->v[r] = _mm_set_pd(e1.s_lo, e0.s_lo);
            ch->v[r] = _mm_set_pd(e1.c_hi, e0.c_hi);
            cl->v[r] = _mm_set_pd(e1.c_lo, e0.c_lo);
            sh2->hi.v[r] = _mm_set_pd(e1.s_head, e0.s_head);
            ch2->hi.v[r] = _mm_set_pd(e1.c_head, e0.c_head);
        }
        sh2->lo = *sh - sh2->hi;
        ch2->lo = *ch - ch2->hi;
    }
};
#endif

#ifdef CLOTHOID_SSE2_TRIG
inline bool within_quarter(const v2& x)
{
    int all = 3;
    for (int i = 0; i < regs; ++i) {
        all &= _mm_movemask_pd(_mm_cmple_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), x.v[i]), _mm_set1_pd(quarter_pi)));
    }
    return all == 3;
}
#endif

#ifdef CLOTHOID_SSE2_TRIG
inline v2 quadrant_of(const v2& shifted)
{
    return shifted;
}
#endif


// sin and cos of |x| >= 2^20 (finite): the reduction of trig_fixed.h at
// 128 bits (Payne-Hanek: the bits of 2/pi that matter, times the mantissa),
// within 2 2^-128 of |f|, turned into a double-double (within 2^-104 |f|)
// and multiplied by pi/2 (within 2^-103 |r|): r within 2^-118 in all.
// Returns whether both passed the rounding test.
bool large_sincos(double x, sin_cos* out, bool* s_ok, bool* c_ok)
{
    using namespace fixed_point;
    std::uint64_t m = 0;
    int e = 0;
    split(x, &m, &e);
    fixed<4> f;
    bool neg = false;
    const int q = reduce(m, e, &f, &neg);
    const double a1 = static_cast<double>(f.w[1]) * 0x1p-32;
    const double a2 = static_cast<double>(f.w[2]) * 0x1p-64;
    const double a3 = static_cast<double>(f.w[3]) * 0x1p-96;
    const double a4 = static_cast<double>(f.w[4]) * 0x1p-128;
    const dd<double> f0 = two_sum(a1, a2);  // exact: f to 64 bits
    const dd<double> fd = fast_two_sum(f0.hi, f0.lo + (a3 + a4));
    const dd<double> p = two_prod(fd.hi, tables::pi_half.hi);
    const dd<double> r = fast_two_sum(p.hi, p.lo + (fd.hi * tables::pi_half.lo + fd.lo * tables::pi_half.hi));
    dd<double> sv;
    dd<double> cv;
    kernel(neg ? -r.hi : r.hi, neg ? -r.lo : r.lo, q, lookup1{}, &sv, &cv);
    if (x < 0.0) {
        sv = {-sv.hi, -sv.lo};
    }
    constexpr double red_err = 0x1p-118;
    *s_ok = decided(sv.hi, sv.lo, std::fabs(sv.hi) * kernel_err + red_err);
    *c_ok = decided(cv.hi, cv.lo, std::fabs(cv.hi) * kernel_err + red_err);
    *out = {sv.hi, cv.hi};
    return *s_ok && *c_ok;
}

// sincos(x) by the fast path, with whether each of the two is decided;
// the arguments outside the fast paths (tiny, infinite, NaN) are decided
// here.
sin_cos fast(double x, bool* s_ok, bool* c_ok)
{
    const double ax = std::fabs(x);
    if (ax >= tiny && ax < cody_waite_top) {
        dd<double> s;
        dd<double> c;
        double red_err = 0.0;
        fast_sincos(x, lookup1{}, &s, &c, &red_err);
        *s_ok = decided(s.hi, s.lo, std::fabs(s.hi) * kernel_err + red_err);
        *c_ok = decided(c.hi, c.lo, std::fabs(c.hi) * kernel_err + red_err);
        return {s.hi, c.hi};
    }
    *s_ok = true;
    *c_ok = true;
    if (ax < tiny) {
        return {x, 1.0};
    }
    if (!(ax <= std::numeric_limits<double>::max())) {
        // Infinite or NaN: a NaN (for an infinity the invalid operation
        // the C library raises too).
        return {x - x, x - x};
    }
    sin_cos out;
    large_sincos(x, &out, s_ok, c_ok);
    return out;
}

}  // namespace

sin_cos sincos(double x)
{
    bool s_ok = false;
    bool c_ok = false;
    const sin_cos r = fast(x, &s_ok, &c_ok);
    return s_ok && c_ok ? r : sincos_slow(x);
}

double sin(double x)
{
    bool s_ok = false;
    bool c_ok = false;
    const sin_cos r = fast(x, &s_ok, &c_ok);
    return s_ok ? r.s : sincos_slow(x).s;
}

double cos(double x)
{
    bool s_ok = false;
    bool c_ok = false;
    const sin_cos r = fast(x, &s_ok, &c_ok);
    return c_ok ? r.c : sincos_slow(x).c;
}

void sincos_lanes(const double* x, double* s, double* c, int n)
{
    // Asked at every call, a test of flags set at the program's start: a
    // static that kept the answer would need the C++ run-time library's
    // guard, and with it every program linking this library.
    if (lane_forms::wide_there()) {
        lane_forms::wide(x, s, c, n);
    } else {
        lane_forms::narrow(x, s, c, n);
    }
}

void lane_forms::narrow(const double* x, double* s, double* c, int n)
{
#ifdef CLOTHOID_SSE2_TRIG
    lanes_of<v2>(x, s, c, n, lookup2{});
#else
    for (int i = 0; i < n; ++i) {
        const sin_cos v = sincos(x[i]);
        s[i] = v.s;
        c[i] = v.c;
    }
#endif
}

// ---- arc tangent ------------------------------------------------------------

namespace {

// The double nearest z = ms 2^es / (mb 2^eb) (integer mantissas of 53
// bits), a tie taken towards zero, for z < 2^-53: that is the correctly
// rounded atan(z).  atan(z) = z (1 - d) with 0 < d < z^2/3 < 2^-107, and
// no rounding boundary lies that close to z unless z is one: z - b for a
// boundary b (a midpoint between doubles, of 54 significant bits) is a
// multiple of 2^min(es - eb, exponent of b) / mb, so either 0 or at least
// 2^-108 z away.  So atan(z) rounds as z does, except that a tie goes to
// the double below.  Worked out exactly by long division, bit by bit: the
// result's last bit has the weight 2^g, g = max(exponent of z - 52, -1074).
double tiny_atan(std::uint64_t ms, int es, std::uint64_t mb, int eb)
{
    const int ez = es - eb + (ms >= mb ? 0 : -1);  // z = 1.f 2^ez
    const int g = ez - 52 > -1074 ? ez - 52 : -1074;
    const int sh = es - eb - g;  // z / 2^g = ms 2^sh / mb
    if (sh < -1) {
        return 0.0;  // z < 2^-1075 (half the least subnormal) at most
    }
    std::uint64_t q = 0;
    std::uint64_t rem = 0;
    std::uint64_t d = sh < 0 ? 2 * mb : mb;
    const int bits = 53 + (sh > 0 ? sh : 0);
    for (int b = bits - 1; b >= 0; --b) {
        const std::uint64_t bit = b >= (sh > 0 ? sh : 0) ? (ms >> (b - (sh > 0 ? sh : 0))) & 1 : 0;
        rem = 2 * rem + bit;
        q = 2 * q + (rem >= d ? 1 : 0);
        rem = rem >= d ? rem - d : rem;
    }
    q += 2 * rem > d ? 1 : 0;  // above the midpoint; a tie stays below
    // q 2^g is a double (q <= 2^53): exact in two steps.
    return static_cast<double>(q) * fixed_point::pow2(g + 600) * fixed_point::pow2(-600);
}

// atan(z) of z = zh + zl, 2^-61 <= z <= 1, |zl| <= ulp(zh)/2, to within
// 2^-68 of its value.
//
// With c = i/128 the nearest table point (i = round(128 zh), exactly),
// atan z = atan c + atan u,
// u = (z - c)/(1 + z c), |u| <= 2^-8.  z - c = (zh - c) + zl with zh - c
// exact (Sterbenz); 1 + z c and the quotient as double-doubles (within
// 2^-104); atan u = u + u^3 (-1/3 + u^2/5 - u^4/7 + u^6/9) with the
// truncation below 2^-83 u (make_trig_tables.py), the correction below
// 2^-24 u computed in doubles (within 2^-75 u); atan c from the table
// (within 2^-107).  What is added to atan c + uh is below 2^-24 of the
// result, so its rounding stays below 2^-70 of it.
dd<double> atan_kernel(double zh, double zl)
{
    const double shifted = zh * 128.0 + shifter;
    const auto i = static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(shifted));
    const double c = (shifted - shifter) * 0x1p-7;
    const double nh = zh - c;
    const dd<double> p = two_prod(zh, c);
    const dd<double> d0 = fast_two_sum(1.0, p.hi);
    const dd<double> den = fast_two_sum(d0.hi, d0.lo + (p.lo + zl * c));
    const double uh = nh / den.hi;
    const dd<double> back = two_prod(uh, den.hi);
    const double ul = (((nh - back.hi) - back.lo) + zl - uh * den.lo) / den.hi;
    const double u2 = uh * uh;
    const double corr =
        (uh * u2) * (-0x1.5555555555555p-2 +
                     u2 * (0x1.999999999999ap-3 + u2 * (-0x1.2492492492492p-3 + u2 * 0x1.c71c71c71c71cp-4)));
    const tables::pair& a = tables::atan_128th[i];
    const dd<double> s0 = two_sum(a.hi, uh);
    return fast_two_sum(s0.hi, s0.lo + (a.lo + (ul + corr)));
}

// c - v as a double-double, for c = hi + lo of pi/2 or pi and 0 <= v <= c.
dd<double> from(const tables::pair& c, dd<double> v)
{
    const dd<double> s = two_sum(c.hi, -v.hi);
    return fast_two_sum(s.hi, s.lo + (c.lo - v.lo));
}

}  // namespace

double atan2(double y, double x)
{
    if (std::isnan(x) || std::isnan(y)) {
        return x + y;
    }
    const double pi = tables::pi.hi;
    const double half_pi = tables::pi_half.hi;
    if (y == 0.0) {
        // atan2(+-0, x): +-0 for x > 0 and for +0, +-pi for x < 0 and -0.
        return (x > 0.0 || (x == 0.0 && !std::signbit(x))) ? y : std::copysign(pi, y);
    }
    if (x == 0.0) {
        return std::copysign(half_pi, y);
    }
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (ax == inf || ay == inf) {
        if (ax == inf && ay == inf) {
            return std::copysign(x > 0.0 ? half_pi / 2.0 : tables::three_pi_quarter, y);
        }
        if (ay == inf) {
            return std::copysign(half_pi, y);
        }
        return x > 0.0 ? std::copysign(0.0, y) : std::copysign(pi, y);
    }

    // theta = atan(small/big) in [0, pi/4]; the angle is theta, pi/2 -
    // theta above the diagonal, and pi less that for x < 0.
    const bool swap = ay > ax;
    const double small = swap ? ax : ay;
    const double big = swap ? ay : ax;
    std::uint64_t ms = 0;
    int es = 0;
    std::uint64_t mb = 0;
    int eb = 0;
    fixed_point::normal_split(small, &ms, &es);
    fixed_point::normal_split(big, &mb, &eb);
    const int k = es - eb;  // small/big = (ms/mb) 2^k, ms/mb in (1/2, 2)
    dd<double> theta;
    double err = 0.0;
    if (k < -60) {
        // small/big < 2^-59.
        if (!swap && x > 0.0) {
            return std::copysign(tiny_atan(ms, es, mb, eb), y);
        }
        // pi/2 -+ z or pi - z, with z < 2^-59 of the constant: its low part
        // is more than a fifth of an ulp from each midpoint, so z cannot
        // move the rounding; the quotient's error is immaterial.
        theta = {small / big, 0.0};
        err = 0x1p-100;
    } else {
        // ms/mb as a double-double, exactly scaled by 2^k (normal).
        const double fs = static_cast<double>(ms);
        const double fb = static_cast<double>(mb);
        const double wh = fs / fb;
        const dd<double> p = two_prod(wh, fb);
        const double wl = ((fs - p.hi) - p.lo) / fb;
        const double scale = fixed_point::pow2(k);
        theta = atan_kernel(wh * scale, wl * scale);
        err = theta.hi * 0x1p-66 + 0x1p-104;
    }
    dd<double> phi = theta;
    if (swap) {
        phi = from(tables::pi_half, phi);
    }
    if (x < 0.0) {
        phi = from(tables::pi, phi);
    }
    if (k < -60 || decided(phi.hi, phi.lo, err)) {
        return std::copysign(phi.hi, y);
    }
    return atan2_slow(y, x);
}

}  // namespace trig
