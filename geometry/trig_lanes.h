// The forms of sincos_lanes (trig.h), each the same bits as sincos:
// sincos_lanes takes the widest form the processor has.  The tests and the
// benchmark call each form themselves.
#ifndef CLOTHOID_GEOMETRY_TRIG_LANES_H
#define CLOTHOID_GEOMETRY_TRIG_LANES_H

#include "geometry/trig.h"

namespace trig::lane_forms {

// Two lanes to an SSE2 register on x86-64, one at a time elsewhere
// (trig.cpp).
void narrow(const double* x, double* s, double* c, int n);

// Four lanes to an AVX2 register, the exact error of each product from a
// fused multiply-add in place of Dekker's split (trig_wide.cpp): the same
// exact value, so the same bits.  wide_there() says whether this processor
// (and its system) has AVX2 and FMA; only then may wide be called.
bool wide_there();
void wide(const double* x, double* s, double* c, int n);

// Eight lanes to an AVX-512 register (AVX-512F and DQ), the exact products
// by fused multiply-add as in wide (trig_widest.cpp).  widest_there() says
// whether this processor and its system have them (registers::best); only
// then may widest be called.
bool widest_there();
void widest(const double* x, double* s, double* c, int n);

// The fast path of one argument in the wide form's code, for finite
// |x| >= 2^-27 (trig.cpp's fast path: want 1 the sine, 2 the cosine,
// 3 both): the same bits, each exact product from a fused multiply-add.
// Only where wide_there().
template <int want>
sin_cos wide_one(double x, bool* s_ok, bool* c_ok);

// The fast path of atan2 (trig_fast.h) in the wide form's code, the same
// bits.  Only where wide_there().
double wide_atan2(double y, double x, bool* ok);

}  // namespace trig::lane_forms

#endif
