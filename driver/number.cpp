#include "driver/number.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace driver {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

number to_number(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && is_space(s[i])) {
        ++i;
    }
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }

    // The mantissa: digits, an optional point, digits.  Copied without the
    // sign, since from_chars takes no plus sign; the sign is applied last.
    std::string text;
    std::size_t digits = 0;
    // Decimal magnitude of the mantissa: how many places the first nonzero
    // digit stands left of the point (negative when right of it).  Only used
    // to tell an overflow from an underflow.
    long long magnitude = 0;
    bool nonzero = false;
    bool point = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (is_digit(c)) {
            ++digits;
            if (c != '0' && !nonzero) {
                nonzero = true;
            }
            if (!point && nonzero) {
                ++magnitude;
            } else if (point && !nonzero) {
                --magnitude;
            }
            text += c;
        } else if (c == '.' && !point) {
            point = true;
            text += c;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return {0.0, false};
    }

    // The exponent counts only with at least one digit after the letter and
    // its sign; otherwise the number ends before the letter.
    long long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        bool eneg = false;
        if (j < n && (s[j] == '+' || s[j] == '-')) {
            eneg = s[j] == '-';
            ++j;
        }
        if (j < n && is_digit(s[j])) {
            text += 'e';
            if (eneg) {
                text += '-';
            }
            for (; j < n && is_digit(s[j]); ++j) {
                text += s[j];
                // Saturate: any exponent this large already decides the range.
                if (exponent < 1000000000LL) {
                    exponent = exponent * 10 + (s[j] - '0');
                }
            }
            if (eneg) {
                exponent = -exponent;
            }
        }
    }

    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars reports both ends of the range alike and leaves v alone.
        // A value this far from 1 is either huge or tiny; the position of its
        // first digit tells which.
        if (nonzero && magnitude + exponent > 0) {
            return {negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity(), true};
        }
        v = 0.0;
    }
    return {negative ? -v : v, false};
}

}  // namespace driver
