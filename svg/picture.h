// What clothoid-svg draws: the reference points and the point lists.
#ifndef CLOTHOID_SVG_PICTURE_H
#define CLOTHOID_SVG_PICTURE_H

#include <string>
#include <vector>

namespace svg {

// A point as the CAD drawing shows it: h is the first number of a line
// (y), drawn across; v the second (x), drawn upwards.
struct dot {
    double h;
    double v;
};

struct point_list {
    std::string label;
    std::vector<dot> dots;
};

struct picture {
    std::string title;
    bool equal = false;  // the same scale across and upwards, never widened
    dot hp1{};           // the start point
    dot hp2{};           // a point on the initial tangent
    std::vector<point_list> lists;
};

}  // namespace svg

#endif
