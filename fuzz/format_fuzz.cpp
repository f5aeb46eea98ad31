// The point-list number form on arbitrary doubles.  An input of printable
// characters only is text read by strtod (decimal or hexadecimal), so that
// seeds can name values such as exact halves at the eighth digit; any other
// input gives the bits of a double, from its first 8 bytes.
// The text written must
// - have the form -d.dddddde+ddd (or 0.000000e+000 for either zero),
// - equal the digits of a slow path: printf's %.15e (the value rounded to 16
//   significant digits) cut to seven digits, rounded up when the eighth
//   digit is 5 or more (tests/reference/format.h),
// - read back to within half a unit of the seventh digit, plus the half unit
//   of the sixteenth digit that the first rounding may add;
// and format_pair of the value and a second one (from the next 8 bytes of a
// binary input, else the value's negation) must be the two texts of
// format_e with a space between, nothing written past pair_max bytes.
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

#include "io/format.h"
#include "tests/reference/format.h"
#include "tests/reference/shape.h"

static_assert(LDBL_MANT_DIG > DBL_MANT_DIG, "the read-back check needs a long double wider than double");

namespace {

[[noreturn]] void fail(double v, const std::string& got, const std::string& what)
{
    std::fprintf(stderr, "format_e(%a = %.17g) = \"%s\": %s\n", v, v, got.c_str(), what.c_str());
    std::abort();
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
    double w = -v;
    if (!printable && size >= 2 * sizeof w) {
        std::memcpy(&w, text.data() + sizeof v, sizeof w);
        if (!std::isfinite(w)) {
            w = -v;
        }
    }

    // Exactly format_max bytes on the heap: a write past them is caught.
    const std::unique_ptr<char[]> out(new char[io::format_max]);
    const std::size_t n = io::format_e(v, out.get());
    if (n > io::format_max) {
        fail(v, "", "longer than format_max");
    }
    const std::string got(out.get(), n);
    if (!reference::number_shaped(got)) {
        fail(v, got, "not of the form -d.dddddde+ddd");
    }
    char slow[io::format_max + 1];
    const std::string want(slow, reference::printf_e(v, slow));
    if (got != want) {
        fail(v, got, "the slow path gives " + want);
    }
    {
        // Exactly pair_max bytes on the heap, as out above.
        const std::unique_ptr<char[]> both(new char[io::pair_max]);
        const std::string pair(both.get(), io::format_pair(v, w, both.get()));
        char second[io::format_max];
        const std::string alone = got + " " + std::string(second, io::format_e(w, second));
        if (pair != alone) {
            fail(v, pair, "format_pair with " + std::to_string(w) + ", format_e gives " + alone);
        }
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
