// The fast paths of trig.cpp alone, with the verdict of their rounding
// test: for the tests of the rounding test (tests/trig_test.cpp) and
// the search of the hardest cases (tests/data/find_hard_trig.cpp).
// Internal to the library, not installed.
#ifndef CLOTHOID_GEOMETRY_TRIG_FAST_H
#define CLOTHOID_GEOMETRY_TRIG_FAST_H

#include "geometry/trig.h"

namespace trig::fast_path {

// The fast path's sin x and cos x, the high parts of its double-doubles,
// and whether the rounding test found each to be the correctly rounded
// value (sincos, sin and cos return the value only then, else the slow
// path's).  The arguments outside the fast paths (below 2^-27, infinite,
// NaN) are always decided.
sin_cos sincos(double x, bool* s_ok, bool* c_ok);

// The same for atan2.
double atan2(double y, double x, bool* ok);

}  // namespace trig::fast_path

#endif
