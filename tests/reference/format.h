// The point-list number form from printf, for the fuzzer and the benchmark
// of format_e: "%.15e" gives the value rounded to 16 significant digits, and
// those are cut to seven, rounded up when the eighth digit is 5 or more.
#ifndef CLOTHOID_TESTS_REFERENCE_FORMAT_H
#define CLOTHOID_TESTS_REFERENCE_FORMAT_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/format.h"

namespace reference {

// Writes the text of the finite value v into out (at least format_max + 1
// bytes; terminated) and returns its length, as format_e does.
inline std::size_t printf_e(double v, char* out)
{
    if (v == 0.0) {
        std::memcpy(out, "0.000000e+000", 14);
        return 13;
    }
    char buf[32];
    const bool negative = v < 0.0;
    std::snprintf(buf, sizeof buf, "%.15e", negative ? -v : v);
    // buf: d.ddddddddddddddde[+-]dd[d]
    char m[7] = {buf[0], buf[2], buf[3], buf[4], buf[5], buf[6], buf[7]};
    int exponent = std::atoi(buf + 18);
    if (buf[8] >= '5') {
        int i = 6;
        while (i >= 0 && m[i] == '9') {
            m[i--] = '0';
        }
        if (i >= 0) {
            ++m[i];
        } else {
            m[0] = '1';
            ++exponent;
        }
    }
    return static_cast<std::size_t>(std::snprintf(out, io::format_max + 1, "%s%c.%.6se%c%03d",
                                                  negative ? "-" : "", m[0], m + 1, exponent < 0 ? '-' : '+',
                                                  exponent < 0 ? -exponent : exponent));
}

}  // namespace reference

#endif
