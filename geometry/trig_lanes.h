// The forms of sincos_lanes (trig.h), each the same bits as sincos:
// sincos_lanes takes the wide form where the processor has it, the narrow
// one elsewhere.  The tests and the
// benchmark call each form themselves.
#ifndef CLOTHOID_GEOMETRY_TRIG_LANES_H
#define CLOTHOID_GEOMETRY_TRIG_LANES_H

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

}  // namespace trig::lane_forms

#endif
