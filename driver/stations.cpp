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
    int n = 0;
    while (n < max && !ended_) {
        if (l_ < l2_) {
            out[n++] = l_;
            l_ = l_ + pch_;
        } else {
            out[n++] = l2_;
            ended_ = true;
        }
    }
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

    // The next stations of st into l; false when there are none.
    bool fill(stations& st, int size)
    {
        count = st.next(l.get(), size);
        return count > 0;
    }

    // Places and formats the stations, lockstep at a time.
    void format(const placer& placing)
    {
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

// One thread adds up the stations chunk by chunk, the workers place and
// format the chunks, and the calling thread writes them in order.  A ring
// of chunks bounds the memory: a chunk is filled again only after it has
// been written.  Once the writer stops (a station whose point is not
// finite, a failed write, the last chunk), the others stop too.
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
    std::condition_variable to_sum;    // a chunk has been written: it can be filled again
    std::condition_variable to_work;   // a chunk has been filled, or the stations have ended
    std::condition_variable to_write;  // a chunk has been formatted, or the stations have ended
    std::size_t summed = 0;    // chunks filled with stations
    std::size_t claimed = 0;   // chunks taken by a worker
    std::size_t released = 0;  // chunks written
    bool ended = false;        // no stations left
    bool stop = false;         // the writer needs no more chunks

    auto sum = [&] {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            to_sum.wait(lock, [&] { return stop || summed - released < slots; });
            if (stop) {
                return;
            }
            chunk& c = ring[summed % slots];
            lock.unlock();
            const bool more = c.fill(st, how.chunk);
            lock.lock();
            if (!more) {
                ended = true;
                to_work.notify_all();
                to_write.notify_one();
                return;
            }
            ++summed;
            to_work.notify_one();
        }
    };
    auto work = [&] {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            to_work.wait(lock, [&] { return stop || ended || claimed < summed; });
            if (stop || claimed == summed) {
                return;
            }
            const std::size_t i = claimed++ % slots;
            lock.unlock();
            ring[i].format(placing);
            lock.lock();
            done[i] = true;
            to_write.notify_one();
        }
    };

    std::vector<std::thread> threads;
    threads.emplace_back(sum);
    for (int k = 0; k < how.workers; ++k) {
        threads.emplace_back(work);
    }

    loop_end end = {0, std::nullopt};
    for (std::size_t n = 0;; ++n) {
        const std::size_t i = n % slots;
        std::unique_lock<std::mutex> lock(m);
        to_write.wait(lock, [&] { return done[i] || (ended && n == summed); });
        if (!done[i]) {
            break;
        }
        lock.unlock();
        const bool more = ring[i].write(out, end);
        lock.lock();
        done[i] = false;
        ++released;
        to_sum.notify_one();
        if (!more) {
            break;
        }
    }
    {
        const std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    to_sum.notify_all();
    to_work.notify_all();
    for (std::thread& t : threads) {
        t.join();
    }
    return end;
}

}  // namespace

spread spread_for(double n)
{
    if (!(n >= threaded_from)) {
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
