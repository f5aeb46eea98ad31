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

#include "geometry/trig_fast.h"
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
inline bool reduction_left_out(const v2& x)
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


// sincos(x) by the fast path, with whether each of the wanted results is
// decided (the other is reported decided); the arguments outside the fast
// paths (tiny, infinite, NaN) are decided here.  Where the processor has
// FMA, the kernel's exact products take one fused multiply-add each
// (trig_wide.cpp): the same exact values, so the same bits, sooner.
template <int want>
TRIG_INLINE sin_cos fast_of(double x, bool* s_ok, bool* c_ok)
{
    const double ax = std::fabs(x);
    if (ax >= tiny && ax <= std::numeric_limits<double>::max()) {
        return lane_forms::wide_there() ? lane_forms::wide_one<want>(x, s_ok, c_ok) : one_sincos<want>(x, s_ok, c_ok);
    }
    *s_ok = true;
    *c_ok = true;
    if (ax < tiny) {
        return {x, 1.0};
    }
    // Infinite or NaN: a NaN (for an infinity the invalid operation the C
    // library raises too).
    return {x - x, x - x};
}

}  // namespace

sin_cos fast_path::sincos(double x, bool* s_ok, bool* c_ok)
{
    return fast_of<want_both>(x, s_ok, c_ok);
}

sin_cos sincos(double x)
{
    bool s_ok = false;
    bool c_ok = false;
    const sin_cos r = fast_of<want_both>(x, &s_ok, &c_ok);
    return s_ok && c_ok ? r : sincos_slow(x);
}

double sin(double x)
{
    bool s_ok = false;
    bool c_ok = false;
    const sin_cos r = fast_of<want_sin>(x, &s_ok, &c_ok);
    return s_ok ? r.s : sincos_slow(x).s;
}

double cos(double x)
{
    bool s_ok = false;
    bool c_ok = false;
    const sin_cos r = fast_of<want_cos>(x, &s_ok, &c_ok);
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

// The fast path of atan2 (trig_kernel.h), with FMA where the processor has
// it (trig_wide.cpp), the same bits.
double fast_path::atan2(double y, double x, bool* ok)
{
    return lane_forms::wide_there() ? lane_forms::wide_atan2(y, x, ok) : one_atan2(y, x, ok);
}

double atan2(double y, double x)
{
    bool ok = false;
    const double r = fast_path::atan2(y, x, &ok);
    return ok ? r : atan2_slow(y, x);
}

}  // namespace trig
