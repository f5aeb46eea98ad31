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
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name;
    for (const char16_t c : io::to_utf16(label)) {
        if (c < 0x20 || c == 0x7F || (c < 0x80 && forbidden.find(static_cast<char>(c)) != std::string_view::npos)) {
            name += '_';
        } else if (c < 0x80) {
            name += static_cast<char>(c);
        } else {
            name += "\\U+";
            for (int shift = 12; shift >= 0; shift -= 4) {
                name += hex[(c >> shift) & 0xF];
            }
        }
    }
    return name;
}

std::optional<int> unit_code(std::string_view name)
{
    for (const unit& u : units) {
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
