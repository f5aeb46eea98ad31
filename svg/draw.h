// The picture as SVG: a frame with grid and ticks, one polyline with dots
// for each point list, the start point and the initial tangent, a legend.
#ifndef CLOTHOID_SVG_DRAW_H
#define CLOTHOID_SVG_DRAW_H

#include <string>

#include "svg/layout.h"
#include "svg/picture.h"
#include "svg/writer.h"

namespace svg {

// Returns "" or the fault of reading the points of a list back from its
// spool (picture.h).
std::string draw(const picture& pic, const layout& lay, writer& w);

}  // namespace svg

#endif
