#include "driver/format.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace driver {

std::size_t format_e(double v, char* out)
{
    if (v == 0.0) {
        // Both zeros, and no minus sign for -0.
        std::memcpy(out, "0.000000e+000", 13);
        return 13;
    }

    // Step 1: the value rounded to 16 significant digits.  to_chars rounds
    // the exact binary value correctly (an exact tie at the 17th digit goes
    // to even), giving "d.ddddddddddddddde[+-]XX[X]".
    char buf[32];
    const bool negative = v < 0.0;
    const auto r = std::to_chars(buf, buf + sizeof buf, negative ? -v : v, std::chars_format::scientific, 15);
    const char* digits = buf;  // d, '.', then 15 digits
    const char* e = buf + 17;  // the letter 'e'

    int exponent = 0;
    for (const char* p = e + 2; p < r.ptr; ++p) {
        exponent = exponent * 10 + (*p - '0');
    }
    if (e[1] == '-') {
        exponent = -exponent;
    }

    // Step 2: cut the 16 digits to seven and round at the eighth, half away
    // from zero: only the eighth digit is looked at, so 1.2345685 (the
    // digits of the 16-digit string, not of the binary value) rounds up.
    char m[7];
    m[0] = digits[0];
    std::memcpy(m + 1, digits + 2, 6);
    if (digits[8] >= '5') {
        int i = 6;
        while (i >= 0 && m[i] == '9') {
            m[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++m[i];
        } else {
            // A 16-digit string such as 9.999999500000000: all seven digits
            // carried over, the mantissa becomes 1.000000 and the exponent
            // grows by one.
            m[0] = '1';
            ++exponent;
        }
    }

    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    *p++ = m[0];
    *p++ = '.';
    std::memcpy(p, m + 1, 6);
    p += 6;
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    const int x = exponent < 0 ? -exponent : exponent;
    *p++ = static_cast<char>('0' + x / 100);
    *p++ = static_cast<char>('0' + x / 10 % 10);
    *p++ = static_cast<char>('0' + x % 10);
    return static_cast<std::size_t>(p - out);
}

}  // namespace driver
