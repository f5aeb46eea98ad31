// What clothoid-svg draws: the reference points and the point lists.
#ifndef CLOTHOID_SVG_PICTURE_H
#define CLOTHOID_SVG_PICTURE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lists/dot.h"

namespace svg {

// A point and the box around points, as the point lists are read
// (lists/dot.h).
using lists::bounds;
using lists::dot;

// The length of the vector (dh, dv), in pixels.  The picture's bytes
// depend on it (which points are left out, which dots drawn), so it is
// made of operations that IEEE arithmetic rounds alike on every platform:
// two products, a sum and the square root, which is correctly rounded
// everywhere, where std::hypot's last bit is the C library's.  Beyond about
// 1e154 it is infinite; no offset within a picture comes near.
inline double length(double dh, double dv)
{
    return std::sqrt(dh * dh + dv * dv);
}

// How finely the point lists are drawn (svg/thin.h).
struct detail {
    double tolerance;  // pixels a left-out point may lie off the line; 0 keeps every point
    double band_gap;   // points closer than this many pixels draw as a band; 0: never
};

// A tenth of a pixel, and bands where the dots overlap to within 0.04.
inline constexpr detail fine_detail{0.1, 1.0};
// Every point a vertex and a circle.
inline constexpr detail every_point{0.0, 0.0};

// A corner of the drawn line of a point list.
struct vertex {
    dot at;
    bool band;  // the points from the previous vertex to this one lie so
                // close together that their dots draw as one band
};

// A point list as it is drawn (svg/thin.h leaves out what no pixel shows):
// the line through its points, and the dots of its points, drawn as bands
// along the line where they lie close together and as circles elsewhere.
//
// With every point drawn (--every-point) the points are not held in memory:
// they wait in the scratch file spool, as their two doubles each, until the
// picture is drawn, so that memory stays the same for any number of them.
struct point_list {
    std::string label;
    std::vector<vertex> line;   // the first and the last point among them
    std::vector<dot> circles;   // the points whose dots are drawn one by one
    std::shared_ptr<std::FILE> spool{};  // every point, when line and circles are empty
    std::uint64_t spooled = 0;           // the points in spool
};

struct picture {
    std::string title;
    bool equal = false;  // the same scale across and upwards, never widened
    detail fineness = fine_detail;
    dot hp1{};           // the start point
    dot hp2{};           // a point on the initial tangent
    bounds box{{0, 0}};  // around hp1 and every point of every list
    std::vector<point_list> lists;
};

}  // namespace svg

#endif
