#include "driver/stations.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The text of the lines from where the threads take over, in a ring of
// whole pieces of the writer: byte at of the text (counted from there) is
// at at % size in the ring.  The first byte is at a multiple of the piece
// in the file, as the writer has written only whole pieces before.
class text_ring {
public:
    explicit text_ring(std::size_t pieces) : size_(pieces * point_writer::piece), buf_(new char[size_]) {}

    // Copies len bytes of text to byte at, wrapping round the end.
    void put(std::uint64_t at, const char* text, std::size_t len)
    {
        const std::size_t i = static_cast<std::size_t>(at % size_);
        const std::size_t n = std::min(len, size_ - i);
        std::memcpy(buf_.get() + i, text, n);
        std::memcpy(buf_.get(), text + n, len - n);
    }

    // The bytes from at to the end of the ring (from a multiple of the
    // piece: that piece).
    const char* from(std::uint64_t at) const { return buf_.get() + at % size_; }

    char* start() { return buf_.get(); }

    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::unique_ptr<char[]> buf_;
};

// The workers take the chunks in turn: each adds up the stations of the
// next chunk (under the lock, so that they stay the repeated sums in
// order), places and formats them, and copies the lines of every chunk
// that is formatted and next in line to its place in the text ring (one
// worker at a time, in order).  The calling thread only writes the ring's
// pieces as they fill.  Memory is bounded by the chunk slots, freed once
// copied, and the ring, whose bytes are copied only once written.  The
// first chunk with a point that is not finite ends the text after its
// lines; a failed write ends the loop.  A thread waits only when it must,
// and is woken only when it waits.
loop_end write_on_threads(const placer& placing, stations& st, point_writer& out, spread how)
{
    const std::uint64_t piece = point_writer::piece;
    const std::size_t slots = 2 * static_cast<std::size_t>(how.workers);
    std::vector<chunk> ring;
    ring.reserve(slots);
    for (std::size_t i = 0; i < slots; ++i) {
        ring.emplace_back(how.chunk);
    }
    text_ring text(3);
    // Worker k formats into slots 2k and 2k + 1 only, so that the memory
    // it writes stays in its core's cache.
    std::vector<std::size_t> line(slots);       // the slot of chunk n at n % slots
    std::vector<bool> busy(slots, false);       // claimed, not yet copied
    std::vector<bool> formatted(slots, false);  // formatted, not yet copied
    struct hand {
        std::condition_variable to_claim;  // one of its slots is free, or the loop is over
        bool waits = false;
    };
    const std::unique_ptr<hand[]> hands(new hand[static_cast<std::size_t>(how.workers)]);
    auto wake_all = [&] {
        for (int k = 0; k < how.workers; ++k) {
            hands[static_cast<std::size_t>(k)].to_claim.notify_one();
        }
    };

    std::mutex m;
    std::condition_variable to_copy;   // room in the text ring, or the loop is over
    std::condition_variable to_write;  // a full piece, or the end of the text
    std::size_t claimed = 0;           // chunks taken by a worker
    std::size_t copied = 0;            // chunks copied into the text ring
    std::uint64_t copied_end = 0;      // bytes in the text ring so far
    std::uint64_t written_end = 0;     // bytes of it written
    bool no_more = false;              // the stations are all claimed
    bool stop = false;                 // a lost point or a failed write
    bool copying = false;              // a worker copies chunks
    bool copy_waits = false;
    bool write_waits = false;
    loop_end end = {0, std::nullopt};

    // The lines before the first station, if any, start the text.
    copied_end = out.take(text.start());
    auto text_ended = [&] { return stop || (no_more && copied == claimed); };

    // Copies the chunks that are formatted and next in line, while this
    // worker holds the copying; with the lock held on entry and return.
    auto copy_in_line = [&](std::unique_lock<std::mutex>& lock) {
        copying = true;
        while (!stop && copied < claimed && formatted[line[copied % slots]]) {
            const std::size_t i = line[copied % slots];
            chunk& c = ring[i];
            copy_waits = true;
            to_copy.wait(lock, [&] { return stop || copied_end + c.len - written_end <= text.size(); });
            copy_waits = false;
            if (stop) {
                break;
            }
            const std::uint64_t at = copied_end;
            lock.unlock();
            text.put(at, c.text.get(), c.len);
            lock.lock();
            copied_end += c.len;
            end.written += c.lines;
            if (c.lost) {
                end.lost_at = c.l[static_cast<std::size_t>(c.lines)];
                stop = true;
                wake_all();
            }
            formatted[i] = false;
            busy[i] = false;
            ++copied;
            hand& owner = hands[i / 2];
            if (owner.waits) {
                owner.to_claim.notify_one();
            }
            if (write_waits && (copied_end - written_end >= piece || text_ended())) {
                to_write.notify_one();
            }
        }
        copying = false;
    };

    auto work = [&](std::size_t k) {
        hand& me = hands[k];
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            me.waits = true;
            me.to_claim.wait(lock, [&] { return stop || no_more || !busy[2 * k] || !busy[2 * k + 1]; });
            me.waits = false;
            if (stop || no_more) {
                return;
            }
            const std::size_t i = busy[2 * k] ? 2 * k + 1 : 2 * k;
            if (!ring[i].fill(st, how.chunk)) {
                no_more = true;
                wake_all();
                if (write_waits && text_ended()) {
                    to_write.notify_one();
                }
                return;
            }
            busy[i] = true;
            line[claimed % slots] = i;
            ++claimed;
            lock.unlock();
            ring[i].format(placing);
            lock.lock();
            formatted[i] = true;
            if (!copying) {
                copy_in_line(lock);
            }
        }
    };

    std::vector<std::thread> threads;
    for (int k = 0; k < how.workers; ++k) {
        threads.emplace_back(work, static_cast<std::size_t>(k));
    }
    {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            write_waits = true;
            to_write.wait(lock, [&] { return copied_end - written_end >= piece || text_ended(); });
            write_waits = false;
            if (copied_end - written_end < piece) {
                break;  // the end of the text: the rest is less than a piece
            }
            const char* p = text.from(written_end);
            lock.unlock();
            out.put(p);
            lock.lock();
            written_end += piece;
            if (out.failed()) {
                stop = true;
                break;
            }
            if (copy_waits) {
                to_copy.notify_one();
            }
        }
        if (!out.failed()) {
            // The rest of the text, within one piece of the ring or two.
            const std::size_t n = static_cast<std::size_t>(copied_end - written_end);
            const std::size_t i = static_cast<std::size_t>(written_end % text.size());
            const std::size_t first = std::min(n, text.size() - i);
            out.append(text.from(written_end), first);
            out.append(text.from(0), n - first);
        }
        stop = true;
    }
    wake_all();
    to_copy.notify_all();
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
