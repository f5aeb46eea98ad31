// The search for the hardest cases of the tool's sine, cosine and arc
// tangent: arguments whose value lies so close to a midpoint between two
// doubles that the fast path's rounding test (geometry/trig_kernel.h,
// decided) leaves it open, so that the test, not the kernel, decides the
// result.  make_trig_hard.py runs it, judges what it finds with mpmath and
// writes trig_hard.txt.
//
//   find_hard_trig SECONDS THREADS [SEED]
//
// For each range of the argument (below, the name on each line of the
// output) it draws arguments for SECONDS seconds on THREADS threads,
// random and structured, and writes a line for each value the
// rounding test leaves open:
//
//   sin RANGE X FAST SLOW      cos RANGE X FAST SLOW      atan2 RANGE Y X FAST SLOW
//
// FAST the fast path's high part, SLOW the slow path's correctly rounded
// value; where they differ, the fast path's double-double lies on the
// wrong side of the midpoint, and only the rounding test stands between
// it and a wrong result.  Such lines are kept all; the others up to a
// number for each range and function.
//
// The ranges: "tiny" 2^-27 <= |x| < 2^-8 (sin x close to x, cos x to 1),
// "quarter" 2^-8 <= |x| <= pi/4 (no reduction; the lanes leave it out
// when all are so), "turns" pi/4 < |x| < 2^20 (Cody and Waite, every
// quadrant), "near" within 2^-2 of a multiple of pi/2 (small results of
// the reduction), "large" |x| >= 2^20 (Payne and Hanek); for atan2 the
// octants: "first" |y| <= x, "steep" |y| > |x|, "back" x < 0 and |y| <=
// |x|, "back_steep" x < 0 and |y| > |x|, each with ratios of every size.

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "geometry/trig.h"
#include "geometry/trig_fast.h"
#include "geometry/trig_slow.h"

namespace {

// Lines kept for each range and function whose fast value is right.
constexpr int kept_right = 400;

std::string hex(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%a", v);
    return b;
}

// A double of magnitude 2^lo to 2^hi, uniform in the exponent, either sign.
double spread(std::mt19937_64& g, int lo, int hi)
{
    const int e = lo + static_cast<int>(g() % static_cast<std::uint64_t>(hi - lo));
    const double m = 1.0 + static_cast<double>(g() >> 12) * 0x1p-52;
    const double v = std::ldexp(m, e);
    return (g() & 1) != 0 ? -v : v;
}

double uniform(std::mt19937_64& g, double lo, double hi)
{
    return lo + (hi - lo) * static_cast<double>(g() >> 11) * 0x1p-53;
}

struct range {
    const char* name;
    double (*draw)(std::mt19937_64&);
};

const range sin_cos_ranges[] = {
    {"tiny", [](std::mt19937_64& g) { return spread(g, -27, -8); }},
    {"quarter",
     [](std::mt19937_64& g) {
         // Half uniform in the interval, half uniform in the exponent.
         return (g() & 1) != 0 ? uniform(g, -0.785, 0.785) : spread(g, -8, 0) * 0.785;
     }},
    {"turns",
     [](std::mt19937_64& g) {
         const double x = (g() & 1) != 0 ? uniform(g, -20.0, 20.0) : spread(g, 0, 20);
         return std::fabs(x) > 0.786 ? x : 3.0;
     }},
    {"near",
     [](std::mt19937_64& g) {
         const double k = static_cast<double>(1 + g() % ((g() & 1) != 0 ? 16 : 600000));
         return k * 1.5707963267948966 + spread(g, -40, -2);
     }},
    {"large", [](std::mt19937_64& g) { return spread(g, 20, 1024); }},
};

const range atan2_ranges[] = {{"first", nullptr}, {"steep", nullptr}, {"back", nullptr}, {"back_steep", nullptr}};

// y and x of the octant o (the order of atan2_ranges): the smaller
// magnitude 2^0 to 2^-62 times the larger, more often near 1.
void vector_of(std::mt19937_64& g, int o, double* y, double* x)
{
    const double big = std::fabs(spread(g, -300, 300));
    const int d = (g() & 1) != 0 ? static_cast<int>(g() % 3) : static_cast<int>(g() % 63);
    const double small = big * std::fabs(spread(g, -d - 1, -d + 1 > 0 ? 1 : -d + 1));
    const double s = small < big ? small : big;
    const bool steep = o == 1 || o == 3;
    const bool back = o >= 2;
    *y = steep ? big : s;
    *x = steep ? s : big;
    *y = (g() & 1) != 0 ? -*y : *y;
    *x = back ? -*x : *x;
}

struct shared_out {
    std::mutex m;
    std::vector<std::string> lines;
    std::atomic<long long> tried{0};
};

void search(int seconds, std::uint64_t seed, int thread, shared_out* out)
{
    std::mt19937_64 g(seed * 1000 + static_cast<std::uint64_t>(thread));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const int ranges = 5 + 4;
    std::vector<int> right(2 * ranges, 0);
    long long tried = 0;
    while (std::chrono::steady_clock::now() < end) {
        for (int n = 0; n < 4096; ++n, ++tried) {
            const int r = static_cast<int>(tried % ranges);
            std::string line;
            if (r < 5) {
                const double x = sin_cos_ranges[r].draw(g);
                bool s_ok = true;
                bool c_ok = true;
                const trig::sin_cos f = trig::fast_path::sincos(x, &s_ok, &c_ok);
                if (s_ok && c_ok) {
                    continue;
                }
                const trig::sin_cos slow = trig::sincos_slow(x);
                const auto add = [&](const char* fn, double fv, double sv, int slot) {
                    if (fv != sv || right[slot]++ < kept_right) {
                        line += std::string(fn) + " " + sin_cos_ranges[r].name + " " + hex(x) + " " + hex(fv) + " " +
                                hex(sv) + "\n";
                    }
                };
                if (!s_ok) {
                    add("sin", f.s, slow.s, 2 * r);
                }
                if (!c_ok) {
                    add("cos", f.c, slow.c, 2 * r + 1);
                }
            } else {
                const int o = r - 5;
                double y = 0.0;
                double x = 0.0;
                vector_of(g, o, &y, &x);
                bool ok = true;
                const double f = trig::fast_path::atan2(y, x, &ok);
                if (ok) {
                    continue;
                }
                const double slow = trig::atan2_slow(y, x);
                if (f != slow || right[2 * r]++ < kept_right) {
                    line = std::string("atan2 ") + atan2_ranges[o].name + " " + hex(y) + " " + hex(x) + " " + hex(f) +
                           " " + hex(slow) + "\n";
                }
            }
            if (!line.empty()) {
                const std::lock_guard<std::mutex> lock(out->m);
                out->lines.push_back(line);
            }
        }
    }
    out->tried += tried;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: find_hard_trig SECONDS THREADS [SEED]\n");
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    const int threads = std::atoi(argv[2]);
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    shared_out out;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back(search, seconds, seed, t, &out);
    }
    for (std::thread& t : pool) {
        t.join();
    }
    for (const std::string& l : out.lines) {
        std::fputs(l.c_str(), stdout);
    }
    std::fprintf(stderr, "%lld arguments, %zu lines\n", out.tried.load(), out.lines.size());
    return 0;
}
