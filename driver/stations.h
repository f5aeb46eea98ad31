// The station loop: the stations of a run in order, their points placed,
// formatted and written, on the calling thread alone or, for long runs,
// with worker threads beside it.
#ifndef CLOTHOID_DRIVER_STATIONS_H
#define CLOTHOID_DRIVER_STATIONS_H

#include <cstddef>
#include <memory>
#include <optional>

#include "driver/spread.h"
#include "driver/writer.h"
#include "points/place.h"
#include "points/stations.h"

namespace driver {

// What of a run that the loop takes from the library of the points.
using points::frame;
using points::placer;
using points::point;
using points::stations;

// How the station loop ended: the lines written, and the station whose
// point left the range of a double, if one did.
struct loop_end {
    long long written;
    std::optional<double> lost_at;
};

// The loop's progress, for a test that holds a thread back: taken() is
// called by the thread that has taken chunk n (writes: the writing thread)
// before it formats it, without the loop's lock, so that it may wait there
// as a descheduled thread would; twinned() when the writing thread's own
// copy of chunk n, which another thread was late with, counts, with the
// lock held.
class pace {
public:
    virtual ~pace() = default;
    virtual void taken(std::size_t n, bool writes) = 0;
    virtual void twinned(std::size_t n) = 0;
};

// The loop over the stations of a run into a point writer, with all the
// memory it needs (the writer's ring too) had at construction, before the
// point list is opened: a run that cannot have it leaves temp.txt as it
// was.
class station_loop {
public:
    // The memory for the spread how or, where the system refuses it, for
    // fewer workers, down to the calling thread alone; throws
    // std::bad_alloc when not even that is had.  watch, when given, sees
    // the progress (a test's).
    station_loop(const placer& placing, stations st, spread how, point_writer& out, pace* watch = nullptr);
    // Stops the workers (after the chunk each is formatting) and waits for
    // them: a loop started and never written leaves the file untouched.
    ~station_loop();
    station_loop(const station_loop&) = delete;
    station_loop& operator=(const station_loop&) = delete;

    // Starts the work with the line of first, when given (the clothoid's
    // start point, before the first station): the workers place and format
    // the first chunks into memory while the file is still being opened.
    // Once only, before write().
    void start(const std::optional<point>& first = std::nullopt);

    // With the writer open: writes the lines (starting the work first when
    // start() has not), up to the first station whose point is not finite,
    // or up to the block whose write failed; the rest of the text is then
    // written too.  Gives the same lines for every spread.  Once only.
    loop_end write();

private:
    class scheduler;
    std::unique_ptr<scheduler> s_;
};

}  // namespace driver

#endif
