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

// group_lookup by gathers: each of the four halves of the table that a
// lane's entry gives (entry of trig_kernel.h) loaded for eight lanes at
// once from the rows of at_256th, the same doubles and the same products
// by the signs.  A row of the table is six doubles: s.hi, s.lo, c.hi,
// c.lo and the two heads, which the fused form leaves out.  An odd
// quadrant q swaps sine and cosine: two doubles further on in the row
// for the sine, two back for the cosine.
struct gather_lookup {
    // The eight doubles of table at the indices i.  Masked, all lanes:
    // the unmasked intrinsics' undefined sources make g++ 12 warn.
    static TRIG_INLINE __m512d gather(__m256i i, const double* table)
    {
        return _mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xff, i, table, 8);
    }

    TRIG_INLINE void operator()(const widest_group& x, const widest_group& q, widest_group* a, widest_group* sh,
                                widest_group* sl, widest_group* ch, widest_group* cl, dd<widest_group>* sh2,
                                dd<widest_group>* ch2) const
    {
        using r = registers::avx512_x8;
        static_assert(sizeof(tables::sin_cos) == 6 * sizeof(double));
        const double* table = &tables::at_256th[0].s.hi;
        const __m256i row = _mm256_set1_epi32(6);
        const __m256i zero = _mm256_set1_epi32(tables::at_256th_zero);
        const __m256i one = _mm256_set1_epi32(1);
        const __m512i two = _mm512_set1_epi64(2);
        const __m512i plus_one = _mm512_set1_epi64(1);
        const __m512i unit = _mm512_castpd_si512(_mm512_set1_pd(1.0));
        for (int j = 0; j < widest_group::width / r::width; ++j) {
            const r::reg shifted = r::add(r::mul(x.v[j], r::set(256.0)), r::set(shifter));
            // The low 32 bits of each lane, as entry() takes them (the
            // masked forms of the intrinsics here, for the same reason).
            const __m256i i = _mm512_maskz_cvtepi64_epi32(0xff, _mm512_castpd_si512(shifted));
            const __m512i k = _mm512_castpd_si512(q.v[j]);
            const __m256i k32 = _mm512_maskz_cvtepi64_epi32(0xff, k);
            // 2 where q is odd, else 0.
            const __m256i swap = _mm256_slli_epi32(_mm256_and_si256(k32, one), 1);
            const __m256i base = _mm256_mullo_epi32(_mm256_add_epi32(i, zero), row);
            const __m256i at_s = _mm256_add_epi32(base, swap);
            const __m256i at_c = _mm256_sub_epi32(_mm256_add_epi32(base, _mm256_set1_epi32(2)), swap);
            // The signs as 1 or -1: bit 1 of q for the sine, of q + 1 for
            // the cosine, moved to the sign bit of 1.0.
            const r::reg ss = _mm512_castsi512_pd(_mm512_or_si512(unit, _mm512_maskz_slli_epi64(0xff, _mm512_and_si512(k, two), 62)));
            const r::reg sc = _mm512_castsi512_pd(
                _mm512_or_si512(unit, _mm512_maskz_slli_epi64(0xff, _mm512_and_si512(_mm512_add_epi64(k, plus_one), two), 62)));
            a->v[j] = r::mul(r::sub(shifted, r::set(shifter)), r::set(0x1p-8));
            sh->v[j] = r::mul(ss, gather(at_s, table));
            sl->v[j] = r::mul(ss, gather(_mm256_add_epi32(at_s, one), table));
            ch->v[j] = r::mul(sc, gather(at_c, table));
            cl->v[j] = r::mul(sc, gather(_mm256_add_epi32(at_c, one), table));
        }
        static_assert(r::fused);
        // Dekker's halves, which two_prod does without.
        *sh2 = {*sh, all<r, 2>(0.0)};
        *ch2 = {*ch, all<r, 2>(0.0)};
    }
};

}  // namespace

}  // namespace trig::widest_lanes

void trig::lane_forms::widest(const double* x, double* s, double* c, int n)
{
    using namespace widest_lanes;
    lanes_of<widest_group>(x, s, c, n, gather_lookup{});
}

REGISTER_END_TARGET

#else

void trig::lane_forms::widest(const double* x, double* s, double* c, int n) { wide(x, s, c, n); }

#endif
