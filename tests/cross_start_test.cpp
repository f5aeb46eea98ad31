// The records at program start and a first call of cross without a crossing.
//
// This is the only test of its binary, and nothing runs before it that could
// touch a record, so it sees the records as the program starts them whatever
// order or filter the other tests run with.
#include "geometry/geometry.h"

#include <gtest/gtest.h>

namespace {

using geometry::crs;
using geometry::henkan;
using geometry::pol;

TEST(geometry_start, first_cross_without_crossing_leaves_crs_at_zero)
{
    EXPECT_EQ(crs.x, 0.0);
    EXPECT_EQ(crs.y, 0.0);
    EXPECT_EQ(henkan.x, 0.0);
    EXPECT_EQ(henkan.y, 0.0);

    // Parallel lines: no crossing.
    ASSERT_EQ(geometry::cross(0, 0, 1, 0, 0, 1, 5, 1), 0);
    EXPECT_EQ(crs.x, 0.0);
    EXPECT_EQ(crs.y, 0.0);
    // henkan was written all the same: b2 in the frame of line A.
    EXPECT_EQ(henkan.x, 5.0);
    EXPECT_EQ(henkan.y, 1.0);

    // pol is neither touched by cross nor by rec: angle and length stay at
    // the zero of program start.
    geometry::rec(2.0, 1.0);
    EXPECT_EQ(pol.a, 0.0);
    EXPECT_EQ(pol.l, 0.0);
    EXPECT_NE(pol.x, 0.0);
}

}  // namespace
