// The names a drawing holds: layer names made from any label, and the
// units that $INSUNITS can name.
#ifndef CLOTHOID_DXF_NAMES_H
#define CLOTHOID_DXF_NAMES_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dxf {

// The layer name for label, as DXF text of release 2007 and later (UTF-8):
// the characters that a layer name may not hold (< > / \ " : ; ? * | = `
// and the control characters, C1 among them) become _, an empty label the layer 0; every
// other character stays as it is.  Bytes that are not UTF-8 (and a lone
// surrogate) become U+FFFD.
std::string layer_name(std::string_view label);

// The most bytes a layer name may take in UTF-8: AutoCAD takes 255
// characters, GDAL's DXF reader cuts a name after 256 bytes.
inline constexpr std::size_t layer_name_max = 255;

// The AutoCAD unit code ($INSUNITS) of a unit name: mm 4, cm 5, dm 14,
// m 6, km 7, in 1, ft 2, us-ft 21, yd 10, mi 3; nothing for another name.
std::optional<int> unit_code(std::string_view name);

// The unit names of unit_code, for messages: "mm, cm, ..., mi".
std::string unit_names();

}  // namespace dxf

#endif
