// The number conversion on arbitrary text, against a slow reading of the
// same grammar: the longest prefix of white space, sign, digits with an
// optional point and an optional exponent (e, E, d or D, a sign, at least
// one digit) is picked out on its own and handed to the C library's strtod,
// which rounds correctly and sets ERANGE on an overflow.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "driver/number.h"

namespace {

bool space(char c)
{
    return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0';
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t run_of(std::string_view s, std::size_t i, bool (*pred)(char))
{
    std::size_t j = i;
    while (j < s.size() && pred(s[j])) {
        ++j;
    }
    return j - i;
}

// The decimal number at the start of s as strtod is to read it: "" when
// there is none; the exponent letter written as 'e'.
std::string number_text(std::string_view s)
{
    std::size_t i = run_of(s, 0, space);
    std::string out;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        out += s[i++];
    }
    const std::size_t whole = run_of(s, i, digit);
    out.append(s.substr(i, whole));
    i += whole;
    std::size_t frac = 0;
    if (i < s.size() && s[i] == '.') {
        frac = run_of(s, i + 1, digit);
        out.append(s.substr(i, frac + 1));
        i += frac + 1;
    }
    if (whole + frac == 0) {
        return "";
    }
    if (i < s.size() && std::strchr("eEdD", s[i]) != nullptr && s[i] != '\0') {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            exp += s[j++];
        }
        const std::size_t n = run_of(s, j, digit);
        if (n > 0) {
            out += exp;
            out.append(s.substr(j, n));
        }
    }
    return out;
}

[[noreturn]] void fail(std::string_view s, const driver::number& got, double want, bool want_overflow)
{
    std::fprintf(stderr, "to_number(\"%.*s\") = %.17g (overflow %d), strtod gives %.17g (overflow %d)\n",
                 static_cast<int>(s.size() > 200 ? 200 : s.size()), s.data(), got.value, got.overflow, want,
                 want_overflow);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view s(reinterpret_cast<const char*>(data), size);
    const driver::number got = driver::to_number(s);

    const std::string text = number_text(s);
    double want = 0.0;
    bool want_overflow = false;
    if (!text.empty()) {
        errno = 0;
        want = std::strtod(text.c_str(), nullptr);
        want_overflow = errno == ERANGE && (want == HUGE_VAL || want == -HUGE_VAL);
    }
    // Bit for bit, so that the sign of a zero counts too.
    if (got.overflow != want_overflow || std::memcmp(&got.value, &want, sizeof want) != 0) {
        fail(s, got, want, want_overflow);
    }
    return 0;
}
