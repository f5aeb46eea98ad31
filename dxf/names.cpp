/*
 * Makes layer names by one pass over a label's UTF-16 units, and answers unit questions from a
 * single table, so a unit added there is both accepted and listed in the message for an unknown
 * one.
 */
#include "dxf/names.h"

#include <array>
#include <cstdint>

#include "io/utf.h"

namespace dxf {

namespace {

// The characters AutoCAD refuses in a layer name, beside the control
// characters.
constexpr std::string_view forbidden = "<>/\\\":;?*|=`";

struct unit {
    std::string_view name;
    int code;
};

// The lengths a drawing of roads and railways is drawn in.
constexpr std::array<unit, 10> units = {{{"mm", 4},
                                         {"cm", 5},
                                         {"dm", 14},
                                         {"m", 6},
                                         {"km", 7},
                                         {"in", 1},
                                         {"ft", 2},
                                         {"us-ft", 21},
                                         {"yd", 10},
                                         {"mi", 3}}};

}  // namespace

std::string layer_name(std::string_view label)
{
    if (label.empty()) {
        return "0";
    }
    std::u16string name;
    const std::u16string text = io::to_utf16(label);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c < 0xDC00;
        const bool low = c >= 0xDC00 && c < 0xE000;
        // A pair such as D83D DE00 is copied whole; ++i steps over its second half, which would
        // otherwise be taken for a lone surrogate.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            name += c;
            name += text[++i];
        } else if (high || low) {
            name += u'\uFFFD';
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c < 0x80 && forbidden.find(static_cast<char>(c)) != std::string_view::npos)) {
            // The test c < 0x80 must come before the cast: U+013C cut to a char would be 3C, a
            // '<', and the letter lost.
            name += u'_';
        } else {
            name += c;
        }
    }
    // The length is not limited here: the caller compares it with layer_name_max.
    return io::to_utf8(name);
}

std::optional<int> unit_code(std::string_view name)
{
    for (const unit& u : units) {
        // Case counts: "MM" finds nothing.
        if (u.name == name) {
            return u.code;
        }
    }
    return std::nullopt;
}

std::string unit_names()
{
    std::string names;
    for (const unit& u : units) {
        names += names.empty() ? "" : ", ";
        names += u.name;
    }
    return names;
}

}  // namespace dxf
