// The vector registers of doubles that the lanes are written in: a table
// of a register's operations for each instruction set, one struct each,
// named by its instructions and its width in doubles (sse2_x2, avx2_x4,
// avx512_x8: register_tables.h).  The sine and cosine lanes (trig_group.h
// over trig_kernel.h) and the series lanes of the clothoid
// (clothoid/register_lanes.h) are written once over these tables.
// Internal to the library: not installed.
//
// Every operation is the IEEE operation of each lane, rounded to nearest as
// the scalar one is: add, sub, mul, div and sqrt; fma and fms, a b + c and
// a b - c with one rounding, only in the forms whose instructions have them
// (fused); abs and
// neg touch the sign bit only, as std::fabs and the unary minus do; the
// comparisons are ordered (false for a NaN) and, as C++'s <, <= and > are,
// signalling; equal is the quiet ==.  A comparison gives a mask (a register
// of all-ones and all-zeros lanes for SSE2 and AVX2, a mask register for
// AVX-512), which both, either, except, pick and bits take.
//
// This header says which forms a build has, and holds what the tables are
// written with; register_tables.h holds the tables.
#ifndef CLOTHOID_GEOMETRY_REGISTERS_H
#define CLOTHOID_GEOMETRY_REGISTERS_H

#include <cstdint>
#include <limits>

// On x86-64, SSE2 is part of the baseline: the lanes take sse2_x2 there
// and the wider forms where the processor has them.  Elsewhere, or built
// with CLOTHOID_PORTABLE_LANES, there are no registers here and the lanes
// are plain arrays, one lane at a time.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_M_ARM64EC) && !defined(CLOTHOID_PORTABLE_LANES)
#define CLOTHOID_REGISTERS 1
#endif

// The forms beyond the baseline are built by g++ and clang, whose target
// pragmas let one file hold code for a processor beyond the build's.
#if defined(CLOTHOID_REGISTERS) && (defined(__GNUC__) || defined(__clang__))
#define CLOTHOID_WIDE_REGISTERS 1
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#define REGISTER_INLINE __forceinline
#else
#define REGISTER_INLINE inline __attribute__((always_inline))
#endif

// A function whose callees are all inlined into it, inside its target
// (g++ and clang; elsewhere the compiler's own choice).
#if defined(__GNUC__) || defined(__clang__)
#define REGISTER_FLATTEN __attribute__((flatten))
#else
#define REGISTER_FLATTEN
#endif

namespace registers {

// The forms of the lanes, narrowest first: sse2_x2 (or the plain lanes
// where there are no registers), avx2_x4, avx512_x8.
enum form { narrow = 0, wide = 1, widest = 2 };

// The widest form this processor and its system run (registers.cpp):
// widest where they have AVX-512F and DQ (the ZMM and mask state enabled
// in XCR0) besides AVX2 and FMA, wide where they have AVX2 and FMA (the
// YMM state enabled), narrow elsewhere.  Asked at every call of the lanes,
// a test of flags set at the program's start: a static that kept the
// answer would need the C++ run-time library's guard, and with it every
// program linking this library.
form best();

}  // namespace registers

#ifdef CLOTHOID_REGISTERS

#include <immintrin.h>

// The target of a form's instructions, t as a string ("avx2,fma"), from
// REGISTER_TARGET(t) to REGISTER_END_TARGET: the functions defined between
// are built for t.
#define REGISTER_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define REGISTER_TARGET(t) REGISTER_PRAGMA(clang attribute push(__attribute__((target(t))), apply_to = function))
#define REGISTER_END_TARGET REGISTER_PRAGMA(clang attribute pop)
#else
#define REGISTER_TARGET(t) REGISTER_PRAGMA(GCC push_options) REGISTER_PRAGMA(GCC target(t))
#define REGISTER_END_TARGET REGISTER_PRAGMA(GCC pop_options)
#endif

// The types of a table: its register, its mask and its width in doubles.
#define REGISTER_TABLE(reg_type, mask_type, lanes) \
    using reg = reg_type;                          \
    using mask = mask_type;                        \
    static constexpr int width = lanes;

// The operations that every form has under one name with its own prefix p
// (_mm, _mm256, _mm512), written once and expanded in each table: the
// register of reg, loaded and stored unaligned, a value in every lane, the
// four operations, the sign bit cleared or flipped,
// and the mantissa cleared (a power of two, the bottom of a's binade, for
// a normal a >= 0).
#define REGISTER_ARITHMETIC(p)                                                          \
    static REGISTER_INLINE reg load(const double* m) { return p##_loadu_pd(m); }        \
    static REGISTER_INLINE void store(double* m, reg a) { p##_storeu_pd(m, a); }        \
    static REGISTER_INLINE reg set(double a) { return p##_set1_pd(a); }                 \
    static REGISTER_INLINE reg add(reg a, reg b) { return p##_add_pd(a, b); }           \
    static REGISTER_INLINE reg sub(reg a, reg b) { return p##_sub_pd(a, b); }           \
    static REGISTER_INLINE reg mul(reg a, reg b) { return p##_mul_pd(a, b); }           \
    static REGISTER_INLINE reg div(reg a, reg b) { return p##_div_pd(a, b); }           \
    static REGISTER_INLINE reg abs(reg a) { return p##_andnot_pd(p##_set1_pd(-0.0), a); } \
    static REGISTER_INLINE reg neg(reg a) { return p##_xor_pd(a, p##_set1_pd(-0.0)); }  \
    static REGISTER_INLINE reg exponent(reg a) { return p##_and_pd(a, p##_set1_pd(registers::exponent_bits)); }

// a b + c and a b - c with one rounding, in the forms that have FMA's
// instructions.
#define REGISTER_FUSED(p)                                                                 \
    static constexpr bool fused = true;                                                   \
    static REGISTER_INLINE reg fma(reg a, reg b, reg c) { return p##_fmadd_pd(a, b, c); } \
    static REGISTER_INLINE reg fms(reg a, reg b, reg c) { return p##_fmsub_pd(a, b, c); }

// The comparisons by the predicate of AVX's compare instruction cmp.
#define REGISTER_COMPARISONS(cmp)                                                       \
    static REGISTER_INLINE mask below(reg a, reg b) { return cmp(a, b, _CMP_LT_OS); }    \
    static REGISTER_INLINE mask at_most(reg a, reg b) { return cmp(a, b, _CMP_LE_OS); }  \
    static REGISTER_INLINE mask above(reg a, reg b) { return cmp(a, b, _CMP_GT_OS); }    \
    static REGISTER_INLINE mask at_least(reg a, reg b) { return cmp(a, b, _CMP_GE_OS); } \
    static REGISTER_INLINE mask equal(reg a, reg b) { return cmp(a, b, _CMP_EQ_OQ); }

// The masks that are registers of whole lanes (SSE2, AVX2): both, either,
// except (the lanes of a that are not in b) and bits (lane j of the mask
// as bit j).
#define REGISTER_LANE_MASKS(p)                                                          \
    static REGISTER_INLINE mask both(mask a, mask b) { return p##_and_pd(a, b); }       \
    static REGISTER_INLINE mask either(mask a, mask b) { return p##_or_pd(a, b); }      \
    static REGISTER_INLINE mask except(mask a, mask b) { return p##_andnot_pd(b, a); }  \
    static REGISTER_INLINE int bits(mask on) { return p##_movemask_pd(on); }

namespace registers {

// The bits of +infinity: those of the exponent field.
constexpr double exponent_bits = std::numeric_limits<double>::infinity();

}  // namespace registers

#endif

#endif
