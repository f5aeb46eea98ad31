// Places the point of the clothoid A = 100 at arc length 50 with the
// installed routines, as the tool does for a width of 0, and prints it:
// through the records, then through the value functions.
#include <clothoid/clothoid.h>
#include <geometry/geometry.h>
#include <geometry/plane.h>

#include <cmath>
#include <cstdio>

int main()
{
    clothoid::clothoid(100.0, 50.0);
    const double x = clothoid::cloth.x;
    const double y = clothoid::cloth.y;
    const double angle = geometry::pola(1000.0, 0.0);
    geometry::lw_henkan(angle, 2000.0, 1000.0, x, y);
    std::printf("%.10g %.10g %.10g %.10g\n", x, y, geometry::henkan.x, geometry::henkan.y);

    const clothoid::cloth_point c = clothoid::evaluate(100.0, 50.0);
    const geometry::point p = geometry::carry_out(geometry::polar_of(1000.0, 0.0).a, 2000.0, 1000.0, c.x, c.y);
    std::printf("%.10g %.10g %.10g %.10g\n", c.x, c.y, p.x, p.y);
    return 0;
}
