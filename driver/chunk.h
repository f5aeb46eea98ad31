// A chunk of the station loop: stations in a row, placed and formatted
// into the lines of the point list by one thread.
#ifndef CLOTHOID_DRIVER_CHUNK_H
#define CLOTHOID_DRIVER_CHUNK_H

#include <cstddef>

#include "points/place.h"
#include "points/stations.h"

namespace driver {

// A chunk of stations and, once formatted, its lines up to the first
// station whose point is not finite.
struct chunk {
    points::stations from{0.0, 0.0, 0.0};  // the stations, from their first
    int count = 0;                         // how many
    std::size_t len = 0;                   // bytes of text
    int lines = 0;
    bool lost = false;                     // a point is not finite: the text ends here
    double lost_at = 0.0;                  // its station

    // Places and formats the stations into text (room for count lines of
    // io::line_max), lockstep at a time.
    void format(const points::placer& placing, char* text);
};

}  // namespace driver

#endif
