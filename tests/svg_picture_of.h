// A picture of hp1, hp2 and one point list, read as clothoid-svg reads it:
// the points added to the box and thinned one by one.
#ifndef CLOTHOID_TESTS_SVG_PICTURE_OF_H
#define CLOTHOID_TESTS_SVG_PICTURE_OF_H

#include <utility>
#include <vector>

#include "svg/picture.h"
#include "svg/thin.h"

inline svg::picture picture_of(svg::dot hp1, svg::dot hp2, const std::vector<svg::dot>& dots, bool equal,
                               svg::detail fineness = svg::fine_detail)
{
    svg::picture pic;
    pic.hp1 = hp1;
    pic.hp2 = hp2;
    pic.equal = equal;
    pic.fineness = fineness;
    pic.box = svg::bounds(hp1);
    svg::point_list l{"a", {}, {}};
    svg::thinner thin(l, pic);
    for (const svg::dot& p : dots) {
        pic.box.add(p);
        thin.add(p);
    }
    thin.finish();
    pic.lists.push_back(std::move(l));
    return pic;
}

#endif
