// Inside the library (not installed): the slow paths of trig.h.
#ifndef CLOTHOID_GEOMETRY_TRIG_SLOW_H
#define CLOTHOID_GEOMETRY_TRIG_SLOW_H

#include "geometry/trig.h"

namespace trig {

// The slow paths, for the arguments whose rounding the fast path leaves
// open, and for the tests: the correctly rounded value from multi-word
// fixed-point arithmetic, sure for every double (trig_slow.cpp).
// sincos_slow for finite |x| >= 2^-27; atan2_slow for finite nonzero x and
// y whose smaller magnitude is at least 2^-62 times the larger.
sin_cos sincos_slow(double x);
double atan2_slow(double y, double x);

}  // namespace trig

#endif
