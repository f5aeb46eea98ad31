// The stations of a run: the arc lengths at which its points are placed.
#ifndef CLOTHOID_POINTS_STATIONS_H
#define CLOTHOID_POINTS_STATIONS_H

namespace points {

// The stations L1, L1 + pitch, ... while below L2, then L2 itself: each the
// sum of the one before and the pitch, as the loop has always added them.
// A value: a copy goes on from the same station, on its own.
class stations {
public:
    stations() = default;  // no stations
    stations(double l1, double l2, double pch) : l_(l1), l2_(l2), pch_(pch) {}

    // Puts the next stations, at most max, into out and returns how many;
    // 0 once L2 has been given.
    int next(double* out, int max);

    // Moves past the next stations, at most max, as next() would, and
    // returns how many: a copy taken before gives them again.
    int skip(int max);

private:
    double l_ = 0.0;
    double l2_ = 0.0;
    double pch_ = 0.0;
    bool ended_ = false;
};

}  // namespace points

#endif
