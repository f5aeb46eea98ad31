#include "points/stations.h"

#include <algorithm>

namespace points {

int stations::next(double* out, int max)
{
    // In locals: out may point anywhere, and the members would otherwise be
    // stored and loaded again at every station.
    double l = l_;
    int n = 0;
    while (n < max && !ended_) {
        if (l < l2_) {
            out[n++] = l;
            l = l + pch_;
        } else {
            out[n++] = l2_;
            ended_ = true;
        }
    }
    l_ = l;
    return n;
}

int stations::skip(int max)
{
    double l[64];
    int n = 0;
    for (int k = 1; n < max && k > 0; n += k) {
        k = next(l, std::min(64, max - n));
    }
    return n;
}

}  // namespace points
