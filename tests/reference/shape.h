// The shape of a number in the point list, for the fuzzers.
#ifndef CLOTHOID_TESTS_REFERENCE_SHAPE_H
#define CLOTHOID_TESTS_REFERENCE_SHAPE_H

#include <cstddef>
#include <string_view>

namespace reference {

// True when s is of the form -d.dddddde+ddd: an optional minus, a first
// digit 1 to 9, a point, six digits, 'e', a sign and three digits; or is
// 0.000000e+000, the only text with a leading zero, which has no minus.
inline bool number_shaped(std::string_view s)
{
    if (s == "0.000000e+000") {
        return true;
    }
    if (!s.empty() && s[0] == '-') {
        s.remove_prefix(1);
    }
    if (s.size() != 13 || s[0] < '1' || s[0] > '9' || s[1] != '.' || s[8] != 'e' || (s[9] != '+' && s[9] != '-')) {
        return false;
    }
    for (const std::size_t i : {2, 3, 4, 5, 6, 7, 10, 11, 12}) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace reference

#endif
