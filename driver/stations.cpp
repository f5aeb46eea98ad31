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

// More workers than this no longer make the run faster (measured on 15
// cores: 8, 10, 12 and 14 workers took 30, 28, 28 and 28 ms for the easy
// run of 1,000,001 points, 38, 32, 31 and 31 ms for the hard one): the
// writing thread and the kernel's share of the write are then the bound.
constexpr int workers_max = 12;

// Stations, and so lines, of one chunk.
constexpr int chunk_lines = 2000;

// A piece of the run: its stations, and their lines as text up to the first
// station whose point is not finite.
struct chunk {
    explicit chunk(int size) : text(new char[static_cast<std::size_t>(size) * line_max]) {}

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
        len = 0;
        lines = 0;
        lost = false;
        double l[clothoid::lockstep];
        point p[clothoid::lockstep];
        for (int i = 0; i < count; i += clothoid::lockstep) {
            const int n = again.next(l, std::min(clothoid::lockstep, count - i));
            placing.at(l, p, n);
            for (int j = 0; j < n; ++j) {
                if (!std::isfinite(p[j].x) || !std::isfinite(p[j].y)) {
                    lost = true;
                    lost_at = l[j];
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
            end.lost_at = lost_at;
        }
        return !lost && !out.failed();
    }

    stations from{0.0, 0.0, 0.0};
    int count = 0;
    std::unique_ptr<char[]> text;
    std::size_t len = 0;
    int lines = 0;
    bool lost = false;
    double lost_at = 0.0;  // the station whose point is not finite, when lost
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
// order), places and formats them into one of its own two slots, and,
// once every chunk before has its length and so this one its place in
// the text, copies the lines there itself: the memory a worker writes and
// reads stays in its core's cache, and the text crosses to the writing
// thread's core once.  The calling thread only writes whole pieces of the
// ring as they fill.  Memory is bounded by the slots, free again once
// copied, and the ring, whose bytes are copied only once written.  The
// first chunk with a point that is not finite ends the text after its
// lines; a failed write ends the loop.  A thread waits only when it must
// and is woken only when it waits.
loop_end write_on_threads(const placer& placing, stations& st, point_writer& out, spread how)
{
    const std::uint64_t piece = point_writer::piece;
    const std::size_t workers = static_cast<std::size_t>(how.workers);
    const std::size_t slots = 2 * workers;  // worker k has slots 2k and 2k + 1
    std::vector<chunk> ring;
    ring.reserve(slots);
    for (std::size_t i = 0; i < slots; ++i) {
        ring.emplace_back(how.chunk);
    }
    text_ring text(3);

    // A slot is free, being formatted, formatted (its place not yet known)
    // or placed (to be copied to at[i]).
    enum class step { free, formatting, formatted, placed };
    std::vector<step> steps(slots, step::free);
    std::vector<std::size_t> num(slots);       // the chunk in the slot
    std::vector<std::uint64_t> at(slots);      // where its text goes
    // The chunks claimed and not yet copied with all before them: at most
    // window, numbered modulo window.
    const std::size_t window = 4 * slots;
    std::vector<std::size_t> line(window);     // chunk n in slot line[n % window]
    std::vector<std::uint64_t> ends(window);   // chunk n, copied, ends the text at ends[n % window]
    std::vector<bool> copied_chunk(window, false);
    struct hand {
        std::condition_variable wake;
        bool waits = false;
    };
    const std::unique_ptr<hand[]> hands(new hand[workers]);

    std::mutex m;
    std::condition_variable to_write;  // a full piece, or the end of the text
    std::size_t claimed = 0;           // chunks taken by a worker
    std::size_t placed = 0;            // chunks whose place in the text is known
    std::size_t copied = 0;            // chunks copied, all before them too
    std::uint64_t placed_end = 0;      // the text so far, placed
    std::uint64_t copied_end = 0;      // the text so far, copied
    std::uint64_t written_end = 0;     // the text so far, written
    bool no_more = false;              // the stations are all claimed
    bool last = false;                 // a chunk with a lost point is placed: the text ends there
    bool stop = false;                 // the loop is over (the text written or a write failed)
    int room_waits = 0;                // workers waiting for room in the ring
    bool write_waits = false;
    loop_end end = {0, std::nullopt};

    // The lines before the first station, if any, start the text.
    placed_end = copied_end = out.take(text.start());

    auto text_ended = [&] { return stop || (copied == placed && (last || (no_more && placed == claimed))); };
    auto wake_writer = [&] {
        if (write_waits && (copied_end - written_end >= piece || text_ended())) {
            to_write.notify_one();
        }
    };
    auto wake = [&](std::size_t k) {
        if (hands[k].waits) {
            hands[k].wake.notify_one();
        }
    };
    auto wake_all = [&] {
        for (std::size_t k = 0; k < workers; ++k) {
            wake(k);
        }
    };

    // Gives the chunks that are formatted and next in line their places.
    auto place_in_line = [&] {
        while (!last && placed < claimed && steps[line[placed % window]] == step::formatted) {
            const std::size_t i = line[placed % window];
            const chunk& c = ring[i];
            at[i] = placed_end;
            placed_end += c.len;
            steps[i] = step::placed;
            end.written += c.lines;
            ++placed;
            if (c.lost) {
                end.lost_at = c.lost_at;
                last = true;
                // The chunks after it are never copied.
                for (std::size_t j = 0; j < slots; ++j) {
                    if (steps[j] == step::formatted) {
                        steps[j] = step::free;
                    }
                }
                wake_all();
                wake_writer();
            }
            wake(i / 2);
        }
    };

    // Chunk i has been copied: the copied text runs on to the first chunk
    // not yet copied.
    auto copied_in = [&](std::size_t i) {
        steps[i] = step::free;
        copied_chunk[num[i] % window] = true;
        ends[num[i] % window] = at[i] + ring[i].len;
        const bool held = claimed - copied >= window;
        while (copied < placed && copied_chunk[copied % window]) {
            copied_chunk[copied % window] = false;
            copied_end = ends[copied % window];
            ++copied;
        }
        if (held) {
            wake_all();  // claims wait for the copied chunks
        }
        wake_writer();
    };

    auto work = [&](std::size_t k) {
        hand& me = hands[k];
        const std::size_t own[2] = {2 * k, 2 * k + 1};
        std::unique_lock<std::mutex> lock(m);
        while (!stop) {
            // Copies its older placed chunk when there is room for it.
            std::size_t i = slots;
            for (const std::size_t j : own) {
                if (steps[j] == step::placed && (i == slots || num[j] < num[i])) {
                    i = j;
                }
            }
            if (i < slots && at[i] + ring[i].len - written_end <= text.size()) {
                lock.unlock();
                text.put(at[i], ring[i].text.get(), ring[i].len);
                lock.lock();
                copied_in(i);
                continue;
            }
            // Takes the next chunk into a free slot of its own.
            const std::size_t f = steps[own[0]] == step::free ? own[0] : own[1];
            if (!no_more && !last && steps[f] == step::free && claimed - copied < window) {
                if (!ring[f].fill(st, how.chunk)) {
                    no_more = true;
                    wake_all();
                    wake_writer();
                    continue;
                }
                steps[f] = step::formatting;
                num[f] = claimed;
                line[claimed % window] = f;
                ++claimed;
                lock.unlock();
                ring[f].format(placing);
                lock.lock();
                steps[f] = last ? step::free : step::formatted;
                place_in_line();
                continue;
            }
            // Done once none of its chunks is still to be copied.
            if ((no_more || last) && steps[own[0]] == step::free && steps[own[1]] == step::free) {
                return;
            }
            const bool for_room = i < slots;
            room_waits += for_room ? 1 : 0;
            me.waits = true;
            me.wake.wait(lock);
            me.waits = false;
            room_waits -= for_room ? 1 : 0;
        }
    };

    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < workers; ++k) {
        threads.emplace_back(work, k);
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
            out.put(p, piece);
            lock.lock();
            written_end += piece;
            if (out.failed()) {
                break;
            }
            if (room_waits > 0) {
                wake_all();
            }
        }
        if (!out.failed()) {
            // The rest of the text, within one piece of the ring or two.
            const std::size_t n = static_cast<std::size_t>(copied_end - written_end);
            const std::size_t i = static_cast<std::size_t>(written_end % text.size());
            const std::size_t first = std::min(n, text.size() - i);
            out.put(text.from(written_end), first);
            out.put(text.from(0), n - first);
        }
        stop = true;
        wake_all();
    }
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
