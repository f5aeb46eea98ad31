/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, and escapes bytes for display.
 * The functions share no state: each walks its input with an index that moves on by a whole
 * sequence, or by a single unit where none can be formed. Malformed input is not an error to the
 * caller but is carried, replaced or escaped in the result.
 */
#include "io/utf.h"

#include <cstdint>

namespace io {

std::string to_utf8(std::u16string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A high surrogate is joined only with a low one right after it. Otherwise c stays the
        // lone surrogate and takes the three-byte branch below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // For example, U+20AC becomes E2 82 AC: the top 4 bits, then 6 and 6.
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

std::u16string to_utf16(std::string_view text)
{
    std::u16string w;
    // Enough for any input: one to three bytes give one unit, four bytes give two.
    w.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The length of the sequence b starts, and the smallest code point
        // that needs it (shorter forms of a code point are refused).
        std::size_t n = 0;
        std::uint32_t c = 0;
        std::uint32_t least = 0;
        if (b < 0x80) {
            n = 1;
            c = b;
        } else if (b >= 0xC0 && b < 0xE0) {
            n = 2;
            c = b & 0x1F;
            least = 0x80;
        } else if (b >= 0xE0 && b < 0xF0) {
            n = 3;
            c = b & 0x0F;
            least = 0x800;
        } else if (b >= 0xF0 && b < 0xF5) {
            n = 4;
            c = b & 0x07;
            least = 0x10000;
        }
        // n is still 0 for a continuation byte (80 to BF) and for F5 to FF. A sequence cut off by
        // the end of the text fails here too, before any byte past it is read.
        bool ok = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            ok = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // C0 80 decodes to 0, below 0x80, and is refused; F4 90 80 80 decodes to 0x110000, above
        // the last code point.
        ok = ok && c >= least && c <= 0x10FFFF;
        if (!ok) {
            w += u'\uFFFD';
            // Only one byte is given up, so that what follows is decoded afresh: E2 41 gives
            // U+FFFD and then "A".
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            w += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            w += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            w += static_cast<char16_t>(c);
        }
        i += n;
    }
    return w;
}

std::string shown(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](unsigned char b) {
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 0xF];
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F) {
                escape(b);
            } else {
                out += static_cast<char>(b);
            }
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms of ASCII, so they get length 0 and are
        // escaped.
        const std::size_t n = b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        bool whole = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; whole && k < n; ++k) {
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        // U+0080 to U+009F: C2 80 to C2 9F.
        const bool c1 = whole && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (!whole || c1) {
            // A C1 control has both bytes escaped (C2 9B gives \xC2\x9B), a broken sequence just
            // its first; the next byte is then judged by itself.
            for (std::size_t k = 0; k < (whole ? n : 1); ++k) {
                escape(static_cast<unsigned char>(text[i + k]));
            }
            i += whole ? n : 1;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace io
