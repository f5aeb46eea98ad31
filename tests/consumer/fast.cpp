// A C++ program built with the flags a caller may choose
// (-O3 -march=native -ffp-contract=fast): it places the points of the run
// of its command line itself, with the value functions of the installed
// C++ headers as the tool places them, and writes each with the C
// interface's line function into the file named by the seventh argument;
// it checks each point against the C interface's cursor, bit for bit.
// The installed headers hold no floating-point arithmetic of their own, so
// the flags change no bit of the library's results.
#include <clothoid/clothoid.h>
#include <clothoid_c.h>
#include <geometry/plane.h>
#include <geometry/trig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: fast REFERENCE A L1 L2 PITCH WIDTH OUTPUT\n");
        return 1;
    }
    clothoid_reference ref;
    char text[CLOTHOID_TEXT_SIZE];
    if (clothoid_read_reference(argv[1], &ref, text, sizeof text) != CLOTHOID_OK) {
        std::fprintf(stderr, "fast: %s\n", text);
        return 1;
    }
    // Runs with a positive pitch and L1 below L2, as the tool takes them.
    double a = std::atof(argv[2]);
    const double l1 = std::atof(argv[3]);
    const double l2 = std::atof(argv[4]);
    const double pch = std::atof(argv[5]);
    const double wid = std::atof(argv[6]) * 1000.0;
    const double curve = a < 0.0 ? -1.0 : 1.0;
    a = a < 0.0 ? -a : a;

    clothoid_cursor cursor;
    if (clothoid_start(&cursor, &ref, std::atof(argv[2]), l1, l2, pch, std::atof(argv[6]), text, sizeof text) !=
        CLOTHOID_OK) {
        std::fprintf(stderr, "fast: %s\n", text);
        return 1;
    }
    std::FILE* out = std::fopen(argv[7], "wb");
    if (out == nullptr) {
        return 1;
    }
    const double pi = trig::atan2(0.0, -1.0);
    const double angle = geometry::polar_of(ref.hp2x - ref.hp1x, ref.hp2y - ref.hp1y).a;
    const geometry::point offset = geometry::rectangular(wid * curve, pi / 2.0);
    char line[CLOTHOID_LINE_SIZE];
    long long n = 0;
    long long differ = 0;
    auto put = [&](const geometry::point& d) {
        double yx[2];
        if (clothoid_next(&cursor, yx, 1) != 1 || std::memcmp(&yx[0], &d.y, sizeof d.y) != 0 ||
            std::memcmp(&yx[1], &d.x, sizeof d.x) != 0) {
            ++differ;
        }
        std::fwrite(line, 1, clothoid_line(d.y, d.x, line, sizeof line), out);
        ++n;
    };
    if (l1 != 0.0) {
        put(geometry::carry_out(angle, ref.hp1x, ref.hp1y, 0.0, 0.0));
    }
    auto station = [&](double l) {
        const clothoid::cloth_point c = clothoid::evaluate(a, l);
        const geometry::point o = geometry::carry_out(c.t, c.x, c.y, offset.x, offset.y);
        put(geometry::carry_out(angle, ref.hp1x, ref.hp1y, o.x, o.y * curve));
    };
    double l = l1;
    for (; l < l2; l = l + pch) {
        station(l);
    }
    station(l2);
    if (std::fclose(out) != 0) {
        return 1;
    }
    std::printf("%lld points, %lld differ from the cursor's\n", n, differ);
    return differ == 0 ? 0 : 1;
}
