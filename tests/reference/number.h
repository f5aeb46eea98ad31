// The slow reading of the number grammar, for the tests and the fuzzer of
// to_number: the longest beginning of white space, sign, digits with an
// optional point and an optional exponent (e, E, d or D, a sign, at least
// one digit) is picked out on its own, the exponent letter made 'e', and
// handed to the C library's strtod, which rounds correctly and sets ERANGE
// on an overflow.
#ifndef CLOTHOID_TESTS_REFERENCE_NUMBER_H
#define CLOTHOID_TESTS_REFERENCE_NUMBER_H

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/number.h"

namespace reference {

inline bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The number text at the start of s as strtod is to read it; "" when there
// is none.
inline std::string number_text(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && is_space(s[i])) {
        ++i;
    }
    std::string t;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        t += s[i++];
    }
    std::size_t digits = 0;
    for (; i < n && is_digit(s[i]); ++i, ++digits) {
        t += s[i];
    }
    if (i < n && s[i] == '.') {
        t += s[i++];
        for (; i < n && is_digit(s[i]); ++i, ++digits) {
            t += s[i];
        }
    }
    if (digits == 0) {
        return "";
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        std::string x = "e";
        if (j < n && (s[j] == '+' || s[j] == '-')) {
            x += s[j++];
        }
        if (j < n && is_digit(s[j])) {
            for (; j < n && is_digit(s[j]); ++j) {
                x += s[j];
            }
            t += x;
        }
    }
    return t;
}

// What to_number(s) must give: the value strtod reads from number_text(s)
// (0 when there is none; an infinity on an overflow), and whether it
// overflowed.
inline io::number read_number(std::string_view s)
{
    const std::string t = number_text(s);
    if (t.empty()) {
        return {0.0, false};
    }
    errno = 0;
    const double v = std::strtod(t.c_str(), nullptr);
    return {v, errno == ERANGE && std::isinf(v)};
}

}  // namespace reference

#endif
