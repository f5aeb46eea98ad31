// The wide form of sincos_lanes (trig_lanes.h): eight lanes in two AVX2
// registers, the kernels of trig_kernel.h compiled for AVX2 and FMA; and
// the fast paths of one argument (sin, cos, sincos, atan2) compiled the
// same way, which trig.cpp takes where the processor has FMA.
//
// The bits are those of the narrow form and of sincos.  Every lane
// operation is the IEEE operation of the narrow form (no contraction: the
// build says -ffp-contract=off, and the intrinsics below name each
// operation), with one exception: two_prod takes the error of a product
// a b - p from a fused multiply-add, fma(a, b, -p), which is that error
// exactly, where the narrow form has it from Dekker's split, which is exact
// too for the products of the kernel (no under- or overflow: the factors
// from the table lie within [2^-9, 1], and hh is 0 or a multiple of the
// last place of the reduced argument, far above 2^-900; those of the
// large arguments' product by pi/2 and of the arc tangent lie within
// 2^-62 to 2^54 or are 0).  The
// exact value is one value, so both give the same double-double, and the
// rest of the kernel is the same operations in the same order.  The split
// of the table entry and of hh that Dekker's product needs is left out.
//
// Built only by g++ and clang for x86-64, where a target pragma lets one
// translation unit hold code for a processor beyond the build's baseline;
// the processor is asked at run time (wide_there) before this code runs.

#include "geometry/trig_lanes.h"

#include "geometry/trig.h"
#include "geometry/trig_fast.h"

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(CLOTHOID_PORTABLE_LANES)

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <immintrin.h>

#include "geometry/trig_fixed.h"
#include "geometry/trig_tables.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

#define TRIG_INLINE inline __attribute__((always_inline))

namespace trig {

namespace wide_lanes {
namespace {

// Eight lanes in two AVX2 registers: two independent chains of operations,
// as the narrow form has, each twice as wide.
constexpr int regs = 2;
constexpr int group = 4 * regs;
struct v4 {
    static constexpr int width = group;
    __m256d v[regs];
};
struct m4 {
    __m256d v[regs];
};

TRIG_INLINE v4 all(double a)
{
    v4 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm256_set1_pd(a);
    }
    return r;
}

TRIG_INLINE v4 operator+(const v4& a, const v4& b)
{
    v4 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm256_add_pd(a.v[i], b.v[i]);
    }
    return r;
}
TRIG_INLINE v4 operator-(const v4& a, const v4& b)
{
    v4 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm256_sub_pd(a.v[i], b.v[i]);
    }
    return r;
}
TRIG_INLINE v4 operator*(const v4& a, const v4& b)
{
    v4 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm256_mul_pd(a.v[i], b.v[i]);
    }
    return r;
}
TRIG_INLINE v4 operator+(const v4& a, double b) { return a + all(b); }
TRIG_INLINE v4 operator-(const v4& a, double b) { return a - all(b); }
TRIG_INLINE v4 operator*(const v4& a, double b) { return a * all(b); }
TRIG_INLINE v4 operator*(double a, const v4& b) { return all(a) * b; }
TRIG_INLINE v4 operator-(double a, const v4& b) { return all(a) - b; }
TRIG_INLINE v4 operator+(double a, const v4& b) { return all(a) + b; }
TRIG_INLINE v4 operator-(const v4& a)
{
    v4 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm256_xor_pd(a.v[i], _mm256_set1_pd(-0.0));
    }
    return r;
}
// The comparisons are the narrow form's: ordered, and false for a NaN.
TRIG_INLINE m4 operator<(const v4& a, const v4& b)
{
    m4 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm256_cmp_pd(a.v[i], b.v[i], _CMP_LT_OS);
    }
    return r;
}
TRIG_INLINE m4 operator&&(const m4& a, const m4& b)
{
    m4 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm256_and_pd(a.v[i], b.v[i]);
    }
    return r;
}
TRIG_INLINE v4 abs_of(const v4& a)
{
    v4 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v[i]);
    }
    return r;
}

TRIG_INLINE void load(const double* p, v4* a)
{
    for (int i = 0; i < regs; ++i) {
        a->v[i] = _mm256_loadu_pd(p + 4 * i);
    }
}
TRIG_INLINE void store(const v4& a, double* p)
{
    for (int i = 0; i < regs; ++i) {
        _mm256_storeu_pd(p + 4 * i, a.v[i]);
    }
}
// Lane j of the mask as bit j.
TRIG_INLINE int bits_of(const m4& m)
{
    int b = 0;
    for (int i = 0; i < regs; ++i) {
        b |= _mm256_movemask_pd(m.v[i]) << (4 * i);
    }
    return b;
}

#include "geometry/trig_kernel.h"

// a b = p + e exactly: e from one fused multiply-add (see the top of the
// file); the halves are not needed.
TRIG_INLINE dd<v4> two_prod(v4 a, const dd<v4>&, v4 b, const dd<v4>&)
{
    dd<v4> r;
    for (int i = 0; i < regs; ++i) {
        r.hi.v[i] = _mm256_mul_pd(a.v[i], b.v[i]);
        r.lo.v[i] = _mm256_fmsub_pd(a.v[i], b.v[i], r.hi.v[i]);
    }
    return r;
}

// The same for one lane: the kernel of one argument (one_sincos, and the
// product by pi/2 of large_sincos) and the arc tangent (one_atan2) take
// it.
TRIG_INLINE dd<double> two_prod(double a, const dd<double>&, double b, const dd<double>&)
{
    // The builtin, not _mm_fmsub_sd over _mm_set_sd: the same instruction,
    // without the moves that clear the register's upper half, one of which
    // (vmovq between registers) valgrind cannot run.
    const double p = a * b;
    return {p, __builtin_fma(a, b, -p)};
}

TRIG_INLINE m4 decided(const v4& yh, const v4& yl, const v4& e)
{
    const v4 a = abs_of(yh);
    v4 binade;
    for (int i = 0; i < regs; ++i) {
        binade.v[i] = _mm256_and_pd(a.v[i], _mm256_castsi256_pd(_mm256_set1_epi64x(0x7ff0000000000000)));
    }
    const m4 below = abs_of(yl) + e * (1.0 + 0x1p-20) < binade * 0x1p-53;
    m4 r;
    for (int i = 0; i < regs; ++i) {
        r.v[i] = _mm256_andnot_pd(_mm256_cmp_pd(a.v[i], binade.v[i], _CMP_EQ_OQ), below.v[i]);
    }
    return r;
}

TRIG_INLINE bool reduction_left_out(const v4& x)
{
    int all_in = 0;
    for (int i = 0; i < regs; ++i) {
        const __m256d ax = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x.v[i]);
        all_in |= _mm256_movemask_pd(_mm256_cmp_pd(ax, _mm256_set1_pd(quarter_pi), _CMP_LE_OS)) << (4 * i);
    }
    return all_in == (1 << group) - 1;
}

// The lanes take k + 1.5 2^52 itself, whose low bits are k mod 4.
TRIG_INLINE v4 quadrant_of(const v4& shifted) { return shifted; }

struct lookup4 {
    TRIG_INLINE void operator()(const v4& x, const v4& q, v4* a, v4* sh, v4* sl, v4* ch, v4* cl, dd<v4>* sh2,
                                dd<v4>* ch2) const
    {
        for (int r = 0; r < regs; ++r) {
            const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(x.v[r], _mm256_set1_pd(256.0)), _mm256_set1_pd(shifter));
            alignas(32) std::int64_t i[4];
            alignas(32) std::int64_t k[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(i), _mm256_castpd_si256(shifted));
            _mm256_store_si256(reinterpret_cast<__m256i*>(k), _mm256_castpd_si256(q.v[r]));
            turned e[4];
            for (int j = 0; j < 4; ++j) {
                e[j] = entry(static_cast<std::int32_t>(i[j]), static_cast<std::int32_t>(k[j]));
            }
            a->v[r] = _mm256_mul_pd(_mm256_sub_pd(shifted, _mm256_set1_pd(shifter)), _mm256_set1_pd(0x1p-8));
            sh->v[r] = _mm256_set_pd(e[3].s_hi, e[2].s_hi, e[1].s_hi, e[0].s_hi);
            sl->v[r] = _mm256_set_pd(e[3].s_lo, e[2].s_lo, e[1].s_lo, e[0].s_lo);
            ch->v[r] = _mm256_set_pd(e[3].c_hi, e[2].c_hi, e[1].c_hi, e[0].c_hi);
            cl->v[r] = _mm256_set_pd(e[3].c_lo, e[2].c_lo, e[1].c_lo, e[0].c_lo);
        }
        // Dekker's halves, which two_prod does without.
        *sh2 = {*sh, all(0.0)};
        *ch2 = {*ch, all(0.0)};
    }
};

}  // namespace

void lanes(const double* x, double* s, double* c, int n) { lanes_of<v4>(x, s, c, n, lookup4{}); }

}  // namespace wide_lanes

namespace lane_forms {

template <int want>
sin_cos wide_one(double x, bool* s_ok, bool* c_ok)
{
    return wide_lanes::one_sincos<want>(x, s_ok, c_ok);
}

template sin_cos wide_one<1>(double, bool*, bool*);
template sin_cos wide_one<2>(double, bool*, bool*);
template sin_cos wide_one<3>(double, bool*, bool*);

double wide_atan2(double y, double x, bool* ok)
{
    return wide_lanes::one_atan2(y, x, ok);
}

}  // namespace lane_forms

}  // namespace trig

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace trig::lane_forms {

bool wide_there()
{
    // Each also says whether the system saves the AVX registers.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

void wide(const double* x, double* s, double* c, int n) { wide_lanes::lanes(x, s, c, n); }

}  // namespace trig::lane_forms

#else

namespace trig::lane_forms {

bool wide_there() { return false; }

void wide(const double* x, double* s, double* c, int n) { narrow(x, s, c, n); }

// Never called (wide_there is false); both results then decided as sincos
// decides them.
template <int want>
sin_cos wide_one(double x, bool* s_ok, bool* c_ok)
{
    return fast_path::sincos(x, s_ok, c_ok);
}

template sin_cos wide_one<1>(double, bool*, bool*);
template sin_cos wide_one<2>(double, bool*, bool*);
template sin_cos wide_one<3>(double, bool*, bool*);

double wide_atan2(double y, double x, bool* ok)
{
    return fast_path::atan2(y, x, ok);
}

}  // namespace trig::lane_forms

#endif
