// The widest form of sincos_lanes (trig_lanes.h): the lanes eight to an
// AVX-512 register, the kernels of trig_kernel.h compiled for AVX-512F
// and DQ with FMA.  The same operations as the wide form (trig_wide.cpp),
// lane for lane in the same order, the exact products by fused
// multiply-add as there: so the bits of the wide form, of the narrow one
// and of sincos.
//
// Built only by g++ and clang for x86-64; the processor and its system
// are asked at run time (registers::best) before this code runs.

#include "geometry/trig_lanes.h"

#include "geometry/registers.h"
#include "geometry/trig.h"
#include "geometry/trig_fast.h"

#ifdef CLOTHOID_WIDE_REGISTERS

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/trig_fixed.h"
#include "geometry/trig_tables.h"

REGISTER_TARGET("avx2,fma,avx512f,avx512dq")

#define TRIG_INLINE REGISTER_INLINE

// Here, inside the target, so that the registers' operations are built
// for AVX-512.
#define CLOTHOID_WANT_AVX512_X8 1
#include "geometry/register_tables.h"

namespace trig::widest_lanes {

namespace {

#include "geometry/trig_kernel.h"
#include "geometry/trig_group.h"

// Sixteen lanes in two AVX-512 registers: two independent chains, as the
// narrower forms have.
using widest_group = group<registers::avx512_x8, 2>;

}  // namespace

}  // namespace trig::widest_lanes

void trig::lane_forms::widest(const double* x, double* s, double* c, int n)
{
    using namespace widest_lanes;
    lanes_of<widest_group>(x, s, c, n, group_lookup{});
}

REGISTER_END_TARGET

#else

void trig::lane_forms::widest(const double* x, double* s, double* c, int n) { wide(x, s, c, n); }

#endif
