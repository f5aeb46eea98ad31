// The names a drawing holds: layer names made from any label, and the
// units that $INSUNITS can name.
#ifndef CLOTHOID_DXF_NAMES_H
#define CLOTHOID_DXF_NAMES_H

#include <optional>
#include <string>
#include <string_view>

namespace dxf {

// The layer name for label, as the DXF text of release 12: the characters
// that a layer name may not hold (< > / \ " : ; ? * | = ` and the control
// characters) become _, an empty label the layer 0; every character beyond
// ASCII is written as \U+XXXX, its UTF-16 code unit in four upper-case hex
// digits (a character beyond U+FFFF as its two surrogates, as AutoCAD
// writes it).  Bytes that are not UTF-8 become U+FFFD.
std::string layer_name(std::string_view label);

// The AutoCAD unit code ($INSUNITS) of a unit name: mm 4, cm 5, dm 14,
// m 6, km 7, in 1, ft 2, us-ft 21, yd 10, mi 3; nothing for another name.
std::optional<int> unit_code(std::string_view name);

// The unit names of unit_code, for messages: "mm, cm, ..., mi".
std::string unit_names();

}  // namespace dxf

#endif
