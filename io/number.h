// The number conversion of the command line and of the reference-point file.
#ifndef CLOTHOID_IO_NUMBER_H
#define CLOTHOID_IO_NUMBER_H

#include <string_view>

namespace io {

// White space between the numbers and tokens of both the command line and
// the reference-point file.
inline bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct number {
    double value;   // the number read; 0 when the text holds none
    bool overflow;  // the number lies beyond the range of a double
};

// Reads the longest beginning of s that forms a decimal number, after white
// space (space, \t, \n, \v, \f, \r): an optional sign, digits with an
// optional decimal point (at least one digit on either side of it), and an
// optional exponent of e, E, d or D, an optional sign and at least one
// digit.  Whatever follows is ignored, so "12.5m" reads as 12.5 and "1e" as
// 1.  Text that does not begin with a number reads as 0: there are no names
// of infinity or not-a-number and no hexadecimal form ("0x10" reads as 0).
// The result is the double nearest the decimal value, independent of the
// locale.  A value that underflows reads as its subnormal neighbour or as
// zero of its sign; one beyond the largest double sets overflow.
number to_number(std::string_view s);

}  // namespace io

#endif
