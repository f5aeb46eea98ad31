// Text that goes into the picture: titles, labels and file names, which may
// hold any bytes.
#ifndef CLOTHOID_SVG_TEXT_H
#define CLOTHOID_SVG_TEXT_H

#include <string>
#include <string_view>

namespace svg {

// s as XML character data or attribute value: valid UTF-8 made only of
// characters XML allows, with & < > " escaped.  A byte sequence that is not
// UTF-8 (each maximal ill-formed part), a control character other than tab,
// line feed and carriage return, and U+FFFE and U+FFFF become U+FFFD.
std::string xml_text(std::string_view s);

}  // namespace svg

#endif
