#include "driver/stations.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "clothoid/clothoid.h"

namespace driver {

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
    double l = l_;
    int n = 0;
    while (n < max && !ended_) {
        ++n;
        if (l < l2_) {
            l = l + pch_;
        } else {
            ended_ = true;
        }
    }
    l_ = l;
    return n;
}

namespace {

// Runs with fewer stations than this take no thread (measured: below it the
// start of the threads costs more than they save).
constexpr double threaded_from = 20000;

// More workers than this no longer make the run faster: the writer is then
// the bound.
constexpr int workers_max = 8;

// Stations, and so lines, of one chunk.
constexpr int chunk_lines = 2000;

// A piece of the run: its stations, and their lines as text up to the first
// station whose point is not finite.
struct chunk {
    explicit chunk(int size) : l(new double[static_cast<std::size_t>(size)]),
                               text(new char[static_cast<std::size_t>(size) * line_max]) {}

    // Takes the next stations of st; false when there are none.  Only where
    // they start is kept: the thread that formats the chunk adds them up
    // again, the same sums, rather than this thread writing them into
    // memory that the other thread must then fetch from its cache.
    bool fill(stations& st, int size)
    {
        from = st;
        count = st.skip(size);
        return count > 0;
    }

    // Places and formats the stations, lockstep at a time.
    void format(const placer& placing)
    {
        stations again = from;
        again.next(l.get(), count);
        len = 0;
        lines = 0;
        lost = false;
        point p[clothoid::lockstep];
        for (int i = 0; i < count; i += clothoid::lockstep) {
            const int n = std::min(clothoid::lockstep, count - i);
            placing.at(l.get() + i, p, n);
            for (int j = 0; j < n; ++j) {
                if (!std::isfinite(p[j].x) || !std::isfinite(p[j].y)) {
                    lost = true;
                    return;
                }
                len += format_line(p[j].y, p[j].x, text.get() + len);
                ++lines;
            }
        }
    }

    // Appends the lines to out and to the count in end; false when the loop
    // is to stop here.
    bool write(point_writer& out, loop_end& end) const
    {
        out.append(text.get(), len);
        end.written += lines;
        if (lost) {
            end.lost_at = l[static_cast<std::size_t>(lines)];
        }
        return !lost && !out.failed();
    }

    stations from{0.0, 0.0, 0.0};
    std::unique_ptr<double[]> l;
    int count = 0;
    std::unique_ptr<char[]> text;
    std::size_t len = 0;
    int lines = 0;
    bool lost = false;
};

loop_end write_on_one_thread(const placer& placing, stations& st, point_writer& out, int size)
{
    loop_end end = {0, std::nullopt};
    chunk c(size);
    while (c.fill(st, size)) {
        c.format(placing);
        if (!c.write(out, end)) {
            break;
        }
    }
    return end;
}

// The calling thread adds up the stations chunk by chunk and writes the
// chunks in order; the workers place and format them in between.  A ring
// of chunks bounds the memory: a chunk is filled again right after it has
// been written.  Once the writer stops (a station whose point is not
// finite, a failed write, the last chunk), the workers stop too.
loop_end write_on_threads(const placer& placing, stations& st, point_writer& out, spread how)
{
    const std::size_t slots = 2 * static_cast<std::size_t>(how.workers) + 2;
    std::vector<chunk> ring;
    ring.reserve(slots);
    for (std::size_t i = 0; i < slots; ++i) {
        ring.emplace_back(how.chunk);
    }
    std::vector<bool> done(slots, false);  // placed and formatted, not yet written
    std::mutex m;
    std::condition_variable to_work;   // a chunk has been filled, or the run is over
    std::condition_variable to_write;  // a chunk has been formatted
    std::size_t summed = 0;            // chunks filled with stations
    std::size_t claimed = 0;           // chunks taken by a worker
    bool over = false;                 // no more chunks will be filled
    std::size_t wanted = slots;        // the slot the writer waits for, if any

    auto work = [&] {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            to_work.wait(lock, [&] { return over || claimed < summed; });
            if (claimed == summed) {
                return;
            }
            const std::size_t i = claimed++ % slots;
            lock.unlock();
            ring[i].format(placing);
            lock.lock();
            done[i] = true;
            // Only the chunk the writer waits for wakes it: each waking costs
            // it a system call.
            if (i == wanted) {
                to_write.notify_one();
            }
        }
    };
    // Fills the chunks of the slots from summed on up to the written
    // chunk n (all, at the start) with the next stations, and wakes the
    // workers once for all of them; at the end of the stations, the run is
    // over.  Only this thread fills, so summed changes under it only here.
    auto refill = [&](std::size_t n) {
        std::size_t filled = summed;
        bool more = true;
        while (more && filled < n + slots) {
            more = ring[filled % slots].fill(st, how.chunk);
            filled += more ? 1 : 0;
        }
        {
            const std::lock_guard<std::mutex> lock(m);
            summed = filled;
            over = !more;
        }
        to_work.notify_all();
    };

    std::vector<std::thread> threads;
    for (int k = 0; k < how.workers; ++k) {
        threads.emplace_back(work);
    }
    refill(0);
    loop_end end = {0, std::nullopt};
    for (std::size_t n = 0;; ++n) {
        const std::size_t i = n % slots;
        {
            std::unique_lock<std::mutex> lock(m);
            wanted = i;
            to_write.wait(lock, [&] { return done[i] || n == summed; });
            wanted = slots;
            if (!done[i]) {
                break;  // every chunk has been written
            }
            done[i] = false;
        }
        if (!ring[i].write(out, end)) {
            break;
        }
        // The slots are filled again once there are as many free as
        // workers: each waking of the workers costs this thread a system
        // call, and so it wakes them once for several chunks.
        const std::size_t in_flight = summed - (n + 1);
        if (!over && slots - in_flight >= static_cast<std::size_t>(how.workers)) {
            refill(n + 1);
        }
    }
    {
        const std::lock_guard<std::mutex> lock(m);
        over = true;
    }
    to_work.notify_all();
    for (std::thread& t : threads) {
        t.join();
    }
    return end;
}

}  // namespace

spread spread_for(double n)
{
#ifdef CLOTHOID_ONE_THREAD
    const bool one_thread = true;  // built with CLOTHOID_THREADS=OFF
#else
    const bool one_thread = false;
#endif
    if (one_thread || !(n >= threaded_from)) {
        return {0, chunk_lines};
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return {std::clamp(cores - 1, 0, workers_max), chunk_lines};
}

loop_end write_stations(const placer& placing, stations st, point_writer& out, spread how)
{
    if (how.workers == 0) {
        return write_on_one_thread(placing, st, out, how.chunk);
    }
    return write_on_threads(placing, st, out, how);
}

}  // namespace driver
