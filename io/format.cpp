#include "io/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

// The pieces of format_pair are inlined into it, so that the two numbers'
// operations interleave.
#if defined(_MSC_VER)
#define FORMAT_INLINE __forceinline
#else
#define FORMAT_INLINE inline __attribute__((always_inline))
#endif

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

// ---- both numbers of a pair, side by side ----------------------------------

// The bytes of w (a 32- or 64-bit word) into p, lowest byte first.
template <typename W>
FORMAT_INLINE void put(char* p, W w)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &w, sizeof w);
    } else {
        for (std::size_t i = 0; i < sizeof w; ++i) {
            p[i] = static_cast<char>(w >> (8 * i));
        }
    }
}

// "000" to "999", three characters each in the low bytes, the first in the
// lowest.
constexpr std::array<std::uint32_t, 1000> triples = [] {
    std::array<std::uint32_t, 1000> t{};
    for (std::uint32_t i = 0; i < 1000; ++i) {
        t[i] = (i / 100 + '0') | (i / 10 % 10 + '0') << 8 | (i % 10 + '0') << 16;
    }
    return t;
}();

// "d.dddddd" of 1000000 <= n <= 9999999, the first character in the lowest
// byte: the three parts of n below 1000 and their texts, each part from
// its own quotient so that the two lookups do not wait for each other.
// Any n below 2 10^7 (what put_text gives for a value it does not decide)
// keeps both lookups within the table.
FORMAT_INLINE std::uint64_t mantissa_of(std::uint32_t n)
{
    const std::uint32_t thousands = n / 1000;
    const std::uint32_t low = n - thousands * 1000;
    const std::uint32_t first = n / 1000000;
    const std::uint32_t middle = thousands - first * 1000;
    return std::uint64_t{first + '0'} | std::uint64_t{'.'} << 8 | std::uint64_t{triples[middle]} << 16 |
           std::uint64_t{triples[low]} << 40;
}

// What the branch-free path of a pair needs for the magnitudes of one
// binary exponent b, whose decimal exponent is e0 = floor(log10(2^b)) or
// e0 + 1: the two exact powers of ten that scale them into [1e6, 1e7),
// 10^(6 - e0) and 10^(5 - e0), and 10^(e0 + 1), from which on the second
// one is taken.  Only for 1 <= 6 - e0 <= 22, where both powers are exact
// doubles; the other exponents have the scales 0, which no value passes.
struct binade {
    double scale[2];
    double from;  // 10^(e0 + 1), rounded where it is no double
    int e0;
};

// The entries of the binary exponents from binade_low on, by the biased
// exponent less binade_low; the last entry, with the scales 0, stands for
// every exponent beyond them (and below them, by the index's wrap).  The
// range holds every exponent with 1 <= 6 - e0 <= 22 (static_assert below).
constexpr int binade_low = 1023 - 60;
constexpr std::array<binade, 85> binades = [] {
    std::array<binade, 85> t{};
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const int biased = binade_low + static_cast<int>(i);
        const int e0 = ((biased - 1023) * 78913) >> 18;  // floor(log10(2^b)) over this range
        const int k = 6 - e0;
        if (k < 1 || k > 22) {
            t[i] = {{0.0, 0.0}, 0.0, 0};
            continue;
        }
        const double from = e0 + 1 >= 0 ? pow10[e0 + 1] : 1.0 / pow10[-(e0 + 1)];
        t[i] = {{pow10[k], pow10[k - 1]}, from, e0};
    }
    t.back() = {{0.0, 0.0}, 0.0, 0};
    return t;
}();
static_assert(binades.front().scale[0] == 0.0 && binades[binades.size() - 2].scale[0] == 0.0,
              "the table reaches beyond the exponents of the branch-free path on both sides");

// The text "e+ddd" of the exponents -32 to 31 (those of the branch-free
// path and more), in the low five bytes, the first character in the lowest.
constexpr int exponent_low = -32;
constexpr std::array<std::uint64_t, 64> exponents = [] {
    std::array<std::uint64_t, 64> t{};
    for (int i = 0; i < 64; ++i) {
        const int e = exponent_low + i;
        const int x = e < 0 ? -e : e;
        const char c[5] = {'e', e < 0 ? '-' : '+', static_cast<char>('0' + x / 100),
                           static_cast<char>('0' + x / 10 % 10), static_cast<char>('0' + x % 10)};
        std::uint64_t w = 0;
        for (int j = 4; j >= 0; --j) {
            w = w << 8 | static_cast<unsigned char>(c[j]);
        }
        t[i] = w;
    }
    return t;
}();

// Writes the text of v at p as format_e does and returns its end, or
// clears decided where this path does not decide v (the text is then not to
// be used).  fast() by tables and masks in place of jumps: its tests on the
// fraction depend on the last digits of each value, and a jump on them is
// guessed wrong for every other number.  The scaled value s is the same
// product of |v| and an exact power of ten as in fast(); its digits are s
// rounded to the nearest integer (adding and taking away 1.5 2^52, exact
// for s < 2^51), d = s minus those digits is exact, and the value is
// decided unless d lies within 1e-8 of a half, as fast() has it.  The
// power is chosen by comparing |v| with 10^(e0 + 1); where a rounded
// 10^(e0 + 1) or the product's rounding chooses the other power, s falls
// outside [1e6, 1e7) and v is not decided here, nor are zeros, subnormals,
// the magnitudes beyond the table's and the round-up of 9999999.5 and more
// into the next exponent.
FORMAT_INLINE char* put_text(double v, char* p, bool& decided)
{
    constexpr double shifter = 0x1.8p52;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const double a = std::bit_cast<double>(bits & 0x7fffffffffffffffu);
    const std::size_t i = std::min(static_cast<std::size_t>((bits >> 52 & 0x7ff) - binade_low), binades.size() - 1);
    const binade& t = binades[i];
    // |v| >= t.from compared as integers, as the bits of two positive doubles
    // order as their values: no wait for the value to reach the
    // floating-point unit.
    const int over = (bits & 0x7fffffffffffffffu) >= std::bit_cast<std::uint64_t>(t.from) ? 1 : 0;
    const double s = a * t.scale[over];
    const double r = s + shifter;
    const double d = s - (r - shifter);  // exact, within [-0.5, 0.5]
    const auto digits = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(r));  // round(s), below 2^32
    // A round-up of 9999999 (s from 9999999.5 on) is left to format_e too.
    const bool fine = (s >= 1e6) & (digits < 10000000) & (0.5 - std::fabs(d) > 1e-8);
    const int e = t.e0 + over;

    const std::size_t x = static_cast<std::size_t>(e - exponent_low) & 63;  // e is in range when fine

    // The minus sign is written and then passed over only for a negative
    // number; the exponent's five bytes go as its first four and then its
    // last four, so that nothing is written past them.
    *p = '-';
    p += bits >> 63;
    put(p, mantissa_of(digits));
    const std::uint64_t ex = exponents[x];
    put(p + 8, static_cast<std::uint32_t>(ex));
    put(p + 9, static_cast<std::uint32_t>(ex >> 8));
    decided = decided & fine;
    return p + 13;
}

}  // namespace

std::size_t format_pair(double a, double b, char* out)
{
    // Both texts are written before the decision, which a pair all but
    // always passes: cheaper than holding the parts of both numbers until
    // then.  Otherwise format_e writes them again over the same bytes.
    bool decided = true;
    char* p = put_text(a, out, decided);
    *p++ = ' ';
    p = put_text(b, p, decided);
    if (!decided) {
        const std::size_t n = format_e(a, out);
        out[n] = ' ';
        return n + 1 + format_e(b, out + n + 1);
    }
    return static_cast<std::size_t>(p - out);
}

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

std::size_t format_line(double y, double x, char* out)
{
    std::memcpy(out, "pt ", 3);
    const std::size_t n = 3 + format_pair(y, x, out + 3);
    out[n] = '\r';
    out[n + 1] = '\n';
    return n + 2;
}

std::string shortest(double v)
{
    // The longest is 24 characters: "-2.2250738585072014e-308".
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace io
