// The choice of the lanes' form at run time (registers.h).

#include "geometry/registers.h"

namespace registers {

form best()
{
#ifdef CLOTHOID_WIDE_REGISTERS
    // Each feature is reported only where the system also saves its
    // registers (XGETBV), by the compiler's run-time library.  valgrind
    // reports no AVX-512, so the tests run the AVX2 form under it.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        return narrow;
    }
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") ? widest : wide;
#else
    return narrow;
#endif
}

}  // namespace registers
