#include "driver/stations.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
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

    // Takes the next stations of st, at most size; false when there are
    // none.  Only where they start is kept: the worker that claims the
    // chunk under the lock formats it after, adding the stations up again
    // from there (the same sums).
    bool fill(stations& st, int size)
    {
        from = st;
        count = st.skip(size);
        return count > 0;
    }

    // Places and formats the stations that fill took.
    void format(const placer& placing)
    {
        stations again = from;
        format(placing, again, count);
    }

    // Places and formats the next stations of st, at most size, lockstep at
    // a time, up to the first whose point is not finite; returns how many
    // it took.
    int format(const placer& placing, stations& st, int size)
    {
        len = 0;
        lines = 0;
        lost = false;
        double l[clothoid::lockstep];
        point p[clothoid::lockstep];
        int taken = 0;
        while (taken < size) {
            const int n = st.next(l, std::min(clothoid::lockstep, size - taken));
            if (n == 0) {
                break;
            }
            taken += n;
            placing.at(l, p, n);
            for (int j = 0; j < n; ++j) {
                if (!std::isfinite(p[j].x) || !std::isfinite(p[j].y)) {
                    lost = true;
                    lost_at = l[j];
                    return taken;
                }
                len += format_line(p[j].y, p[j].x, text.get() + len);
                ++lines;
            }
        }
        return taken;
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

loop_end write_on_one_thread(const placer& placing, stations& st, point_writer& out, chunk& c, int size)
{
    loop_end end = {0, std::nullopt};
    while (c.format(placing, st, size) > 0) {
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
// and is woken only when it waits.  All the memory is had at construction,
// before the point list is opened.
class threaded_loop {
public:
    threaded_loop(const placer& placing, stations& st, int workers, int chunk_size)
        : placing_(placing), st_(st), chunk_(chunk_size), workers_(static_cast<std::size_t>(workers)),
          slots_(2 * workers_), window_(4 * slots_), steps_(slots_, step::free), num_(slots_), at_(slots_),
          line_(window_), ends_(window_), copied_chunk_(window_, false), hands_(new hand[workers_])
    {
        ring_.reserve(slots_);
        for (std::size_t i = 0; i < slots_; ++i) {
            ring_.emplace_back(chunk_);
        }
        threads_.reserve(workers_);
    }

    // The loop's end; none when not one worker could be started, the
    // writer's buffered lines then given back to it.
    std::optional<loop_end> run(point_writer& out)
    {
        out_ = &out;
        // The lines before the first station, if any, start the text.
        placed_end_ = copied_end_ = out.take(text_.start());
        for (std::size_t k = 0; k < workers_; ++k) {
            // A system short of threads or of memory for their stacks (a
            // limit on processes or on the address space) refuses one: the
            // workers started do the work, the slots of the others stay free.
            try {
                threads_.emplace_back(&threaded_loop::work, this, k);
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        if (threads_.empty()) {
            out.append(text_.start(), static_cast<std::size_t>(copied_end_));
            return std::nullopt;
        }
        write();
        for (std::thread& t : threads_) {
            t.join();
        }
        return end_;
    }

    // A chunk for the calling thread alone, once run() has found no worker
    // (every slot is free then).
    chunk& spare() { return ring_[0]; }

private:
    // A slot is free, being formatted, formatted (its place not yet known)
    // or placed (to be copied to at_[i]).
    enum class step { free, formatting, formatted, placed };

    struct hand {
        std::condition_variable wake;
        bool waits = false;
    };

    static constexpr std::uint64_t piece = point_writer::piece;

    bool text_ended() const
    {
        return stop_ || (copied_ == placed_ && (last_ || (no_more_ && placed_ == claimed_)));
    }

    void wake_writer()
    {
        if (write_waits_ && (copied_end_ - written_end_ >= piece || text_ended())) {
            to_write_.notify_one();
        }
    }

    void wake(std::size_t k)
    {
        if (hands_[k].waits) {
            hands_[k].wake.notify_one();
        }
    }

    void wake_all()
    {
        for (std::size_t k = 0; k < workers_; ++k) {
            wake(k);
        }
    }

    // Worker k, on slots 2k and 2k + 1: copies its older placed chunk when
    // the ring has room for it, or else takes the next chunk into a free
    // slot, or else waits; done once the text ends and none of its chunks
    // is still to be copied.
    void work(std::size_t k)
    {
        const std::size_t own[2] = {2 * k, 2 * k + 1};
        std::unique_lock<std::mutex> lock(m_);
        while (!stop_) {
            std::size_t i = slots_;
            for (const std::size_t j : own) {
                if (steps_[j] == step::placed && (i == slots_ || num_[j] < num_[i])) {
                    i = j;
                }
            }
            if (i < slots_ && at_[i] + ring_[i].len - written_end_ <= text_.size()) {
                lock.unlock();
                text_.put(at_[i], ring_[i].text.get(), ring_[i].len);
                lock.lock();
                copied_in(i);
                continue;
            }
            const std::size_t f = steps_[own[0]] == step::free ? own[0] : own[1];
            if (!no_more_ && !last_ && steps_[f] == step::free && claimed_ - copied_ < window_) {
                claim_and_format(f, lock);
                continue;
            }
            if ((no_more_ || last_) && steps_[own[0]] == step::free && steps_[own[1]] == step::free) {
                return;
            }
            const bool for_room = i < slots_;
            room_waits_ += for_room ? 1 : 0;
            hands_[k].waits = true;
            hands_[k].wake.wait(lock);
            hands_[k].waits = false;
            room_waits_ -= for_room ? 1 : 0;
        }
    }

    // Takes the next chunk into slot f and formats it, the lock released
    // meanwhile.
    void claim_and_format(std::size_t f, std::unique_lock<std::mutex>& lock)
    {
        if (!ring_[f].fill(st_, chunk_)) {
            no_more_ = true;
            wake_all();
            wake_writer();
            return;
        }
        steps_[f] = step::formatting;
        num_[f] = claimed_;
        line_[claimed_ % window_] = f;
        ++claimed_;
        lock.unlock();
        ring_[f].format(placing_);
        lock.lock();
        steps_[f] = last_ ? step::free : step::formatted;
        place_in_line();
    }

    // Gives the chunks that are formatted and next in line their places.
    void place_in_line()
    {
        while (!last_ && placed_ < claimed_ && steps_[line_[placed_ % window_]] == step::formatted) {
            const std::size_t i = line_[placed_ % window_];
            const chunk& c = ring_[i];
            at_[i] = placed_end_;
            placed_end_ += c.len;
            steps_[i] = step::placed;
            end_.written += c.lines;
            ++placed_;
            if (c.lost) {
                end_.lost_at = c.lost_at;
                last_ = true;
                // The chunks after it are never copied.
                for (std::size_t j = 0; j < slots_; ++j) {
                    if (steps_[j] == step::formatted) {
                        steps_[j] = step::free;
                    }
                }
                wake_all();
                wake_writer();
            }
            wake(i / 2);
        }
    }

    // Chunk i has been copied: the copied text runs on to the first chunk
    // not yet copied.
    void copied_in(std::size_t i)
    {
        steps_[i] = step::free;
        copied_chunk_[num_[i] % window_] = true;
        ends_[num_[i] % window_] = at_[i] + ring_[i].len;
        const bool held = claimed_ - copied_ >= window_;
        while (copied_ < placed_ && copied_chunk_[copied_ % window_]) {
            copied_chunk_[copied_ % window_] = false;
            copied_end_ = ends_[copied_ % window_];
            ++copied_;
        }
        if (held) {
            wake_all();  // claims wait for the copied chunks
        }
        wake_writer();
    }

    // The calling thread: each piece of the ring once it is full, then the
    // rest of the text; or up to the first failed write.
    void write()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            write_waits_ = true;
            to_write_.wait(lock, [&] { return copied_end_ - written_end_ >= piece || text_ended(); });
            write_waits_ = false;
            if (copied_end_ - written_end_ < piece) {
                break;  // the end of the text: the rest is less than a piece
            }
            const char* p = text_.from(written_end_);
            lock.unlock();
            out_->put(p, piece);
            lock.lock();
            written_end_ += piece;
            if (out_->failed()) {
                break;
            }
            if (room_waits_ > 0) {
                wake_all();
            }
        }
        if (!out_->failed()) {
            // The rest, in the ring's last piece or across its end.
            const std::size_t n = static_cast<std::size_t>(copied_end_ - written_end_);
            const std::size_t i = static_cast<std::size_t>(written_end_ % text_.size());
            const std::size_t first = std::min(n, text_.size() - i);
            out_->put(text_.from(written_end_), first);
            out_->put(text_.from(0), n - first);
        }
        stop_ = true;
        wake_all();
    }

    const placer& placing_;
    stations& st_;
    point_writer* out_ = nullptr;  // set by run(), before the threads start
    const int chunk_;
    const std::size_t workers_;
    const std::size_t slots_;   // worker k has slots 2k and 2k + 1
    const std::size_t window_;  // most chunks claimed and not yet copied with all before them
    std::vector<chunk> ring_;
    text_ring text_{3};
    std::vector<step> steps_;
    std::vector<std::size_t> num_;        // the chunk in slot i
    std::vector<std::uint64_t> at_;       // where its text goes
    std::vector<std::size_t> line_;       // chunk n is in slot line_[n % window_]
    std::vector<std::uint64_t> ends_;     // chunk n, copied, ends the text at ends_[n % window_]
    std::vector<bool> copied_chunk_;      // chunk n has been copied
    std::unique_ptr<hand[]> hands_;
    std::vector<std::thread> threads_;    // the calling thread's: started and joined by run()
    std::mutex m_;
    std::condition_variable to_write_;    // a full piece, or the end of the text
    std::size_t claimed_ = 0;             // chunks taken by a worker
    std::size_t placed_ = 0;              // chunks whose place in the text is known
    std::size_t copied_ = 0;              // chunks copied, all before them too
    std::uint64_t placed_end_ = 0;        // the text so far, placed
    std::uint64_t copied_end_ = 0;        // the text so far, copied
    std::uint64_t written_end_ = 0;       // the text so far, written
    bool no_more_ = false;                // the stations are all claimed
    bool last_ = false;                   // a chunk with a lost point is placed: the text ends there
    bool stop_ = false;                   // the loop is over (the text written, or a write failed)
    int room_waits_ = 0;                  // workers waiting for room in the ring
    bool write_waits_ = false;
    loop_end end_ = {0, std::nullopt};
};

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

// The memory of one spread: the threads' slots and ring, or the calling
// thread's one chunk.
struct station_loop::parts {
    parts(const placer& p, stations s, int chunk_size) : placing(p), st(s), size(chunk_size) {}

    const placer& placing;
    stations st;
    const int size;  // stations of a chunk
    std::unique_ptr<threaded_loop> threads;
    std::unique_ptr<chunk> one;
};

station_loop::station_loop(const placer& placing, stations st, spread how)
    : parts_(new parts(placing, st, how.chunk))
{
    // Where the system refuses the memory for the workers, half as many
    // (each needs two chunks; the ring is the same for any number), and at
    // last the calling thread alone; std::bad_alloc when not even its
    // chunk is had.
    for (int w = how.workers; w > 0; w /= 2) {
        try {
            parts_->threads = std::make_unique<threaded_loop>(placing, parts_->st, w, how.chunk);
            workers_ = w;
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    parts_->one = std::make_unique<chunk>(how.chunk);
}

station_loop::~station_loop() = default;

loop_end station_loop::write(point_writer& out, const std::optional<point>& start)
{
    if (start) {
        out.write(start->y, start->x);
    }
    loop_end end = write_loop(out);
    end.written += start ? 1 : 0;
    return end;
}

loop_end station_loop::write_loop(point_writer& out)
{
    parts& p = *parts_;
    if (p.threads) {
        if (const std::optional<loop_end> end = p.threads->run(out)) {
            return *end;
        }
        return write_on_one_thread(p.placing, p.st, out, p.threads->spare(), p.size);
    }
    return write_on_one_thread(p.placing, p.st, out, *p.one, p.size);
}

}  // namespace driver
