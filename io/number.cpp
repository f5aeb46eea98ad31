#include "io/number.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace io {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A number's text as from_chars reads it, without its sign (from_chars
// takes no plus sign; the sign is applied last), and what tells an overflow
// from an underflow.
struct scanned {
    std::string text;
    std::size_t digits = 0;  // of the mantissa
    // Decimal magnitude of the mantissa: how many places the first nonzero
    // digit stands left of the point (negative when right of it).
    long long magnitude = 0;
    bool nonzero = false;
    long long exponent = 0;  // saturated far beyond the range of a double
};

// The mantissa from s[i] on: digits, an optional point, digits.  Returns
// where it ends.
std::size_t scan_mantissa(std::string_view s, std::size_t i, scanned& m)
{
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (is_digit(c)) {
            ++m.digits;
            if (c != '0' && !m.nonzero) {
                m.nonzero = true;
            }
            if (!point && m.nonzero) {
                ++m.magnitude;
            } else if (point && !m.nonzero) {
                --m.magnitude;
            }
            m.text += c;
        } else if (c == '.' && !point) {
            point = true;
            m.text += c;
        } else {
            break;
        }
    }
    return i;
}

// The exponent from s[i] on.  It counts only with at least one digit after
// the letter and its sign; otherwise the number ends before the letter.
void scan_exponent(std::string_view s, std::size_t i, scanned& m)
{
    const std::size_t n = s.size();
    if (!(i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D'))) {
        return;
    }
    std::size_t j = i + 1;
    bool eneg = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) {
        eneg = s[j] == '-';
        ++j;
    }
    if (!(j < n && is_digit(s[j]))) {
        return;
    }
    m.text += eneg ? "e-" : "e";
    for (; j < n && is_digit(s[j]); ++j) {
        m.text += s[j];
        // Saturate: any exponent this large already decides the range.
        if (m.exponent < 1000000000LL) {
            m.exponent = m.exponent * 10 + (s[j] - '0');
        }
    }
    if (eneg) {
        m.exponent = -m.exponent;
    }
}

}  // namespace

number to_number(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && is_space(s[i])) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    scanned m;
    i = scan_mantissa(s, i, m);
    if (m.digits == 0) {
        return {0.0, false};
    }
    scan_exponent(s, i, m);

    double v = 0.0;
    const auto r = std::from_chars(m.text.data(), m.text.data() + m.text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars reports both ends of the range alike and leaves v alone.
        // A value this far from 1 is either huge or tiny; the position of its
        // first digit tells which.
        if (m.nonzero && m.magnitude + m.exponent > 0) {
            return {negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity(), true};
        }
        v = 0.0;
    }
    return {negative ? -v : v, false};
}

}  // namespace io
