// How the station loop of a run is spread over threads.
#ifndef CLOTHOID_DRIVER_SPREAD_H
#define CLOTHOID_DRIVER_SPREAD_H

namespace driver {

// Worker threads that place and format chunks of stations beside the
// calling thread (0: the calling thread alone), and the stations of a
// chunk.
struct spread {
    int workers;
    int chunk;
};

// The spread for a run of about n stations: no thread for a short run, where
// starting one costs more than it saves.
spread spread_for(double n);

}  // namespace driver

#endif
