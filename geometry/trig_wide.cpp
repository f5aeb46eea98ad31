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

#include "geometry/registers.h"

#ifdef CLOTHOID_WIDE_REGISTERS

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <immintrin.h>

#include "geometry/trig_fixed.h"
#include "geometry/trig_tables.h"

REGISTER_TARGET("avx2,fma")

#define TRIG_INLINE REGISTER_INLINE

// Here, inside the target, so that the registers' operations are built
// for AVX2 and FMA.
#define CLOTHOID_WANT_AVX2_X4 1
#include "geometry/register_tables.h"

namespace trig {

namespace wide_lanes {
namespace {

#include "geometry/trig_kernel.h"
#include "geometry/trig_group.h"

// Eight lanes in two AVX2 registers: two independent chains of operations,
// as the narrow form has, each twice as wide.
using wide_group = group<registers::avx2_x4, 2>;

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

}  // namespace

void lanes(const double* x, double* s, double* c, int n) { lanes_of<wide_group>(x, s, c, n, group_lookup{}); }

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

REGISTER_END_TARGET

namespace trig::lane_forms {

void wide(const double* x, double* s, double* c, int n) { wide_lanes::lanes(x, s, c, n); }

}  // namespace trig::lane_forms

#else

namespace trig::lane_forms {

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
