#include "io/format.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace io {

namespace {

// The seven digits as a number from 1000000 to 9999999, and the exponent:
// the value is digits * 10^(exponent - 6).
struct seven {
    std::uint32_t digits;
    int exponent;
};

// The powers of ten that are doubles exactly.
constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Carries a round-up of 9999999 over into the exponent.
seven carry(std::uint32_t digits, int exponent)
{
    if (digits == 10000000) {
        return {1000000, exponent + 1};
    }
    return {digits, exponent};
}

// The seven digits of v > 0 by the exact path: the 16 digits from to_chars
// (which rounds the binary value correctly, an exact tie at the 17th digit
// going to even), then a round-up when the eighth digit is 5 or more.  Only
// the eighth digit is looked at, so 1.2345685 (the digits of the 16-digit
// string, not of the binary value) rounds up.
seven exact(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 15);
    // buf holds "d.ddddddddddddddde[+-]XX[X]".
    std::uint32_t digits = static_cast<std::uint32_t>(buf[0] - '0');
    for (int i = 2; i < 8; ++i) {
        digits = digits * 10 + static_cast<std::uint32_t>(buf[i] - '0');
    }
    int exponent = 0;
    for (const char* p = buf + 19; p < r.ptr; ++p) {
        exponent = exponent * 10 + (*p - '0');
    }
    if (buf[18] == '-') {
        exponent = -exponent;
    }
    return carry(digits + (buf[8] >= '5' ? 1 : 0), exponent);
}

// The seven digits of v > 0 from s = v * 10^(6 - e), scaled into [1e6, 1e7)
// by one multiplication or division by an exact power of ten, so that s is
// off the true scaled value by at most 1e7 * 2^-53, about 1.1e-9.  The
// 16-digit rounding moves the scaled value by at most 0.5e-9 more.  The
// digits are floor(s + 0.5), which only a value within that distance of a
// half can get wrong: s is used only when its fraction lies more than 1e-8
// from 0.5.  False when it does not, or when 10^(6 - e) is no exact double.
bool fast(double v, seven& out)
{
    // floor(log10(2^b)) for the binary exponent b: e or e - 1.
    const int b = static_cast<int>(std::bit_cast<std::uint64_t>(v) >> 52) - 1023;
    int e = (b * 78913) >> 18;
    for (int pass = 0; pass < 2; ++pass) {
        const int k = 6 - e;
        if (k < -22 || k > 22) {
            return false;
        }
        const double s = k >= 0 ? v * pow10[k] : v / pow10[-k];
        if (s >= 1e7) {
            ++e;
            continue;
        }
        if (s < 1e6) {
            return false;
        }
        const auto whole = static_cast<std::uint32_t>(s);
        const double frac = s - static_cast<double>(whole);  // exact
        if (frac > 0.5 - 1e-8 && frac < 0.5 + 1e-8) {
            return false;
        }
        out = carry(whole + (frac > 0.5 ? 1 : 0), e);
        return true;
    }
    return false;
}

// "00" to "99", two characters each.
constexpr char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* put_pair(char* p, std::uint32_t n)
{
    std::memcpy(p, pairs + 2 * n, 2);
    return p + 2;
}

std::size_t write(bool negative, seven n, char* out)
{
    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    const std::uint32_t rest = n.digits % 1000000;
    *p++ = static_cast<char>('0' + n.digits / 1000000);
    *p++ = '.';
    p = put_pair(p, rest / 10000);
    p = put_pair(p, rest / 100 % 100);
    p = put_pair(p, rest % 100);
    *p++ = 'e';
    *p++ = n.exponent < 0 ? '-' : '+';
    const auto x = static_cast<std::uint32_t>(n.exponent < 0 ? -n.exponent : n.exponent);
    *p++ = static_cast<char>('0' + x / 100);
    p = put_pair(p, x % 100);
    return static_cast<std::size_t>(p - out);
}

// Both zeros, and no minus sign for -0.
std::size_t write_zero(char* out)
{
    std::memcpy(out, "0.000000e+000", 13);
    return 13;
}

}  // namespace

std::size_t format_e(double v, char* out)
{
    if (v == 0.0) {
        return write_zero(out);
    }
    const bool negative = v < 0.0;
    const double a = negative ? -v : v;
    seven n;
    if (!fast(a, n)) {
        n = exact(a);
    }
    return write(negative, n, out);
}

std::size_t format_e_exact(double v, char* out)
{
    if (v == 0.0) {
        return write_zero(out);
    }
    const bool negative = v < 0.0;
    return write(negative, exact(negative ? -v : v), out);
}

}  // namespace io
