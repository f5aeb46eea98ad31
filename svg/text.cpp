#include "svg/text.h"

namespace svg {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of s, or of its
// longest beginning that could still become one (at least 1) when negative.
// Stricter than io::to_utf16, which takes the bytes of a lone surrogate as
// that surrogate so that a Windows file name comes back as it was: the
// picture's text must be valid UTF-8, so here they are ill-formed.
int sequence(std::string_view s)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    int len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        hi = c == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;  // no overlong form
        hi = c == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return -1;
    }
    for (int i = 1; i < len; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const bool ok = at < s.size() && (i == 1 ? b(at) >= lo && b(at) <= hi : b(at) >= 0x80 && b(at) <= 0xBF);
        if (!ok) {
            return -i;
        }
    }
    return len;
}

// The character of a well-formed sequence of one, two or three bytes.
unsigned code_point(std::string_view s, int len)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])); };
    if (len == 1) {
        return b(0);
    }
    if (len == 2) {
        return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    }
    return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

bool xml_char(unsigned c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

}  // namespace

std::string xml_text(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        const int len = sequence(s);
        if (len < 0) {
            out += replacement;
            s.remove_prefix(static_cast<std::size_t>(-len));
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(len);
        // Four-byte sequences (U+10000 and above) are all allowed.
        if (len < 4 && !xml_char(code_point(s, len))) {
            out += replacement;
        } else if (s[0] == '&') {
            out += "&amp;";
        } else if (s[0] == '<') {
            out += "&lt;";
        } else if (s[0] == '>') {
            out += "&gt;";
        } else if (s[0] == '"') {
            out += "&quot;";
        } else {
            out.append(s.substr(0, n));
        }
        s.remove_prefix(n);
    }
    return out;
}

}  // namespace svg
