// The number form of the point list: seven significant digits in exponent
// form with a three-digit exponent, such as -8.881167e+001; and the
// shortest form of a double, for messages and drawings.
#ifndef CLOTHOID_IO_FORMAT_H
#define CLOTHOID_IO_FORMAT_H

#include <cstddef>
#include <string>

namespace io {

// Longest text format_e writes: sign, 8 characters of mantissa, "e", the
// exponent's sign and three digits.
inline constexpr std::size_t format_max = 14;

// Writes the finite value v into out (at least format_max bytes, not
// terminated) and returns the number of bytes written.  The seven digits
// come from v rounded to 16 significant digits, that string then rounded at
// its eighth digit half away from zero.  Zero of either sign is written
// 0.000000e+000.
//
// Most values are decided by one scaling in double arithmetic; a value too
// close to a rounding boundary for that, or of a magnitude outside 1e-16 to
// 1e29, takes the exact path of format_e_exact.
std::size_t format_e(double v, char* out);

// The texts of a and b, in that order, with one space between them, into
// out (at least pair_max bytes, not terminated); returns the number of bytes
// of the text: those of format_e(a), a space and those of format_e(b).  The
// bytes of out past the text, up to pair_max, may be written too.  Both
// numbers are worked out side by side and written without a jump on their
// digits where both magnitudes lie within 1e-16 to 1e6 and neither is too
// close to a rounding boundary; any other pair is written by format_e.
inline constexpr std::size_t pair_max = 2 * format_max + 1;
std::size_t format_pair(double a, double b, char* out);

// Longest line of the point list: "pt ", two numbers, a space and CR LF.
inline constexpr std::size_t line_max = 3 + format_max + 1 + format_max + 2;

// Writes the line of the point (y, x), both finite, into out (at least
// line_max bytes): "pt ", the texts of format_pair(y, x), a carriage
// return and a line feed; returns its length.
std::size_t format_line(double y, double x, char* out);

// The same text by the exact path alone: the 16 digits from std::to_chars,
// then the rounding at the eighth.
std::size_t format_e_exact(double v, char* out);

// The shortest decimal text that reads back as v (std::to_chars, the same
// on every platform): "2000", "11994.98", "1e+300", "-0", "inf", "nan".
std::string shortest(double v);

}  // namespace io

#endif
