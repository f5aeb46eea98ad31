// The tables of the registers' operations (geometry/registers.h), one
// struct for each instruction set: plain_x1 (no register, for any
// processor), sse2_x2, and where the file that
// includes this asks for them, avx2_x4 (CLOTHOID_WANT_AVX2_X4: AVX2,
// target "avx2", and "fma" too for its fms) and avx512_x8
// (CLOTHOID_WANT_AVX512_X8: AVX-512F and DQ with FMA, target
// "avx2,fma,avx512f,avx512dq").
//
// No include guard: included once by each file of a form, inside the
// target of its instructions and after all it includes besides (the
// standard headers, registers.h), so that the operations are built for
// those instructions there; in an unnamed namespace, so that each file
// keeps its own copy, which the linker cannot exchange for another
// file's built for other instructions.

#include <cmath>

namespace registers {

namespace {

// One double, no register: the lanes one at a time, for a build without
// the registers (the plain lanes, as registers.h says), with the same
// operations as the tables below: the IEEE operations of C++ on doubles,
// the comparisons C++'s, a mask a bool.
struct plain_x1 {
    using reg = double;
    using mask = bool;
    static constexpr int width = 1;
    static constexpr bool fused = false;
    static REGISTER_INLINE reg load(const double* m) { return *m; }
    static REGISTER_INLINE void store(double* m, reg a) { *m = a; }
    static REGISTER_INLINE reg set(double a) { return a; }
    static REGISTER_INLINE reg add(reg a, reg b) { return a + b; }
    static REGISTER_INLINE reg sub(reg a, reg b) { return a - b; }
    static REGISTER_INLINE reg mul(reg a, reg b) { return a * b; }
    static REGISTER_INLINE reg div(reg a, reg b) { return a / b; }
    static REGISTER_INLINE reg sqrt(reg a) { return std::sqrt(a); }
    static REGISTER_INLINE reg abs(reg a) { return std::fabs(a); }
    static REGISTER_INLINE reg neg(reg a) { return -a; }
    static REGISTER_INLINE mask below(reg a, reg b) { return a < b; }
    static REGISTER_INLINE mask at_most(reg a, reg b) { return a <= b; }
    static REGISTER_INLINE mask above(reg a, reg b) { return a > b; }
    static REGISTER_INLINE mask at_least(reg a, reg b) { return a >= b; }
    static REGISTER_INLINE mask equal(reg a, reg b) { return a == b; }
    static REGISTER_INLINE mask both(mask a, mask b) { return a && b; }
    static REGISTER_INLINE mask either(mask a, mask b) { return a || b; }
    static REGISTER_INLINE mask except(mask a, mask b) { return a && !b; }
    static REGISTER_INLINE int bits(mask on) { return on ? 1 : 0; }
    static REGISTER_INLINE reg pick(mask on, reg a, reg b) { return on ? a : b; }
};

}  // namespace

}  // namespace registers

#ifdef CLOTHOID_REGISTERS

namespace registers {

namespace {

// Two doubles to an SSE2 register, of the baseline of x86-64.
struct sse2_x2 {
    REGISTER_TABLE(__m128d, __m128d, 2)
    static constexpr bool fused = false;
    REGISTER_ARITHMETIC(_mm)
    REGISTER_LANE_MASKS(_mm)
    static REGISTER_INLINE reg sqrt(reg a) { return _mm_sqrt_pd(a); }
    // SSE2's comparisons, each of one predicate.
    static REGISTER_INLINE mask below(reg a, reg b) { return _mm_cmplt_pd(a, b); }
    static REGISTER_INLINE mask at_most(reg a, reg b) { return _mm_cmple_pd(a, b); }
    static REGISTER_INLINE mask above(reg a, reg b) { return _mm_cmpgt_pd(a, b); }
    static REGISTER_INLINE mask at_least(reg a, reg b) { return _mm_cmpge_pd(a, b); }
    static REGISTER_INLINE mask equal(reg a, reg b) { return _mm_cmpeq_pd(a, b); }
    // The lanes a[0], a[1].
    static REGISTER_INLINE reg from(const double (&a)[width]) { return _mm_set_pd(a[1], a[0]); }
    // a where on is set, b elsewhere.
    static REGISTER_INLINE reg pick(mask on, reg a, reg b) { return _mm_or_pd(_mm_and_pd(on, a), _mm_andnot_pd(on, b)); }
    // The low 32 bits of each lane, as an integer.
    static REGISTER_INLINE void words(reg a, std::int32_t (&w)[width])
    {
        const __m128i i = _mm_castpd_si128(a);
        w[0] = _mm_cvtsi128_si32(i);
        w[1] = _mm_cvtsi128_si32(_mm_srli_si128(i, 8));
    }
};

#ifdef CLOTHOID_WANT_AVX2_X4
// Four doubles to an AVX2 register.
struct avx2_x4 {
    REGISTER_TABLE(__m256d, __m256d, 4)
    REGISTER_ARITHMETIC(_mm256)
    REGISTER_FUSED(_mm256)
    REGISTER_COMPARISONS(_mm256_cmp_pd)
    REGISTER_LANE_MASKS(_mm256)
    static REGISTER_INLINE reg sqrt(reg a) { return _mm256_sqrt_pd(a); }
    static REGISTER_INLINE reg from(const double (&a)[width]) { return _mm256_set_pd(a[3], a[2], a[1], a[0]); }
    // By blend, which takes each lane whole.
    static REGISTER_INLINE reg pick(mask on, reg a, reg b) { return _mm256_blendv_pd(b, a, on); }
    static REGISTER_INLINE void words(reg a, std::int32_t (&w)[width])
    {
        alignas(32) std::int64_t q[width];
        _mm256_store_si256(reinterpret_cast<__m256i*>(q), _mm256_castpd_si256(a));
        for (int j = 0; j < width; ++j) {
            w[j] = static_cast<std::int32_t>(q[j]);
        }
    }
};
#endif

#ifdef CLOTHOID_WANT_AVX512_X8
// Eight doubles to an AVX-512 register; the comparisons give mask
// registers, one bit a lane.
struct avx512_x8 {
    REGISTER_TABLE(__m512d, __mmask8, 8)
    REGISTER_ARITHMETIC(_mm512)
    REGISTER_FUSED(_mm512)
    REGISTER_COMPARISONS(_mm512_cmp_pd_mask)
    // Zero-masked, all lanes: the unmasked intrinsic's undefined source
    // makes g++ 12 warn.
    static REGISTER_INLINE reg sqrt(reg a) { return _mm512_maskz_sqrt_pd(0xff, a); }
    static REGISTER_INLINE mask both(mask a, mask b) { return static_cast<mask>(a & b); }
    static REGISTER_INLINE mask either(mask a, mask b) { return static_cast<mask>(a | b); }
    static REGISTER_INLINE mask except(mask a, mask b) { return static_cast<mask>(a & ~b); }
    static REGISTER_INLINE int bits(mask on) { return on; }
    static REGISTER_INLINE reg from(const double (&a)[width])
    {
        return _mm512_set_pd(a[7], a[6], a[5], a[4], a[3], a[2], a[1], a[0]);
    }
    static REGISTER_INLINE reg pick(mask on, reg a, reg b) { return _mm512_mask_blend_pd(on, b, a); }
    // The low half of each lane, by the narrowing move (zero-masked, as
    // sqrt).
    static REGISTER_INLINE void words(reg a, std::int32_t (&w)[width])
    {
        const __m256i low = _mm512_maskz_cvtepi64_epi32(0xff, _mm512_castpd_si512(a));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), low);
    }
};
#endif

}  // namespace

}  // namespace registers

#endif
