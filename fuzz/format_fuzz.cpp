// The point-list number form on arbitrary doubles.  An input of printable
// characters only is text read by strtod (decimal or hexadecimal), so that
// seeds can name values such as exact halves at the eighth digit; any other
// input gives the bits of a double, from its first 8 bytes.
// The text written must
// - have the form -d.dddddde+ddd (or 0.000000e+000 for either zero),
// - equal the digits of a slow path: printf's %.15e (the value rounded to 16
//   significant digits) cut to seven digits by integer arithmetic, rounded
//   up when the eighth digit is 5 or more,
// - read back to within half a unit of the seventh digit, plus the half unit
//   of the sixteenth digit that the first rounding may add.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "driver/format.h"

static_assert(LDBL_MANT_DIG > DBL_MANT_DIG, "the read-back check needs a long double wider than double");

namespace {

[[noreturn]] void fail(double v, const std::string& got, const std::string& what)
{
    std::fprintf(stderr, "format_e(%a = %.17g) = \"%s\": %s\n", v, v, got.c_str(), what.c_str());
    std::abort();
}

// The text the slow path gives.
std::string slow(double v)
{
    if (v == 0.0) {
        return "0.000000e+000";
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15e", std::fabs(v));
    // buf: d.ddddddddddddddde[+-]dd[d]
    long seven = buf[0] - '0';
    for (int i = 2; i <= 7; ++i) {
        seven = seven * 10 + (buf[i] - '0');
    }
    int exponent = std::atoi(buf + 18);
    if (buf[8] >= '5') {
        ++seven;
        if (seven == 10000000) {
            seven = 1000000;
            ++exponent;
        }
    }
    char out[64];
    std::snprintf(out, sizeof out, "%s%ld.%06lde%c%03d", v < 0.0 ? "-" : "", seven / 1000000, seven % 1000000,
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    return out;
}

bool shaped(const std::string& s)
{
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (s.size() != i + 13) {
        return false;
    }
    const char* pattern = "d.ddddddesddd";  // d: digit, s: sign
    for (std::size_t k = 0; k < 13; ++k) {
        const char c = s[i + k];
        const char p = pattern[k];
        const bool ok = p == 'd' ? (c >= '0' && c <= '9') : p == 's' ? (c == '+' || c == '-') : c == p;
        if (!ok) {
            return false;
        }
    }
    // A leading zero only in 0.000000e+000, which has no minus sign.
    return s[i] != '0' || s == "0.000000e+000";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool printable =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
    double v = 0.0;
    if (printable) {
        v = std::strtod(text.c_str(), nullptr);
    } else {
        std::memcpy(&v, text.data(), std::min(size, sizeof v));
    }
    if (!std::isfinite(v)) {
        return 0;  // the writer is only ever given finite values
    }

    // Exactly format_max bytes on the heap: a write past them is caught.
    const std::unique_ptr<char[]> out(new char[driver::format_max]);
    const std::size_t n = driver::format_e(v, out.get());
    if (n > driver::format_max) {
        fail(v, "", "longer than format_max");
    }
    const std::string got(out.get(), n);
    if (!shaped(got)) {
        fail(v, got, "not of the form -d.dddddde+ddd");
    }
    const std::string want = slow(v);
    if (got != want) {
        fail(v, got, "the slow path gives " + want);
    }
    if (v != 0.0) {
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.20e", std::fabs(v));
        const int e = std::atoi(std::strchr(exact, 'e') + 1);
        const long double back = std::strtold(got.c_str(), nullptr);
        const long double err = std::fabs(back - static_cast<long double>(v));
        const long double tol = 5e-7L * std::pow(10.0L, e) * (1.0L + 1e-8L);
        if (!(err <= tol)) {
            fail(v, got, "reads back " + std::to_string(static_cast<double>(err / std::pow(10.0L, e - 6))) +
                             " units of the seventh digit away");
        }
    }
    return 0;
}
