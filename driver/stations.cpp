#include "driver/stations.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "driver/chunk.h"
#include "driver/locks.h"

namespace driver {

namespace {

// The writer's ring: for the threads, blocks enough that the workers place
// the next while one is written; alone, the least the writer takes.
constexpr std::size_t ring_threads = 4;
constexpr std::size_t ring_alone = 2;

// Chunks of one thread's at a time: one formatted, waiting for its place,
// while it formats the next.
constexpr std::size_t slots_per_thread = 2;

}  // namespace

// The scheduler of the chunks.  Every thread, the calling one (the writing
// thread) and each worker, runs the same loop: it copies a chunk of its own
// whose place in the text is known into the writer's ring, or else takes
// the next chunk into a free slot of its own and places and formats it
// there, or else waits.  The writing thread first of all writes each block
// of the ring once it is full.  The chunks are taken in order under the
// lock (the stations are repeated sums, added up in order); a chunk's place
// is known once every chunk before it is formatted, and it is then copied
// by the thread that formatted it, so the text leaves that core's cache
// once, for the writer.  A thread waits only when it has nothing to do and
// is woken only when it waits, by the event it waits for; no thread spins.
//
// The text goes out in order, so one thread that is not running (on a busy
// machine the system deschedules threads for milliseconds) would hold back
// all of it.  The writing thread therefore never waits for another thread
// that is late: it copies the first placed chunk not yet copied when its
// thread is busy, and formats the first chunk without a place itself when
// its thread takes three times as long as a chunk takes (with workers, it
// keeps one of its slots free for that); the formatting done first counts
// (both give the same bytes).  So a run on threads is
// never much slower than on the calling thread alone.
//
// The text ends after the first chunk with a point that is not finite (the
// chunks after it are dropped), or at a failed write.
class station_loop::scheduler {
public:
    scheduler(const placer& placing, stations st, int workers, int chunk_size, point_writer& out, pace* watch)
        : placing_(placing), chunk_(chunk_size), workers_(static_cast<std::size_t>(workers)),
          window_(4 * slots_per_thread * (workers_ + 1)), out_(out), watch_(watch), next_(st),
          slots_(slots_per_thread * (workers_ + 1)), entries_(window_), threads_(workers_ + 1)
    {
        out.ring(workers > 0 ? ring_threads : ring_alone);
        for (slot& s : slots_) {
            s.text.reset(new char[static_cast<std::size_t>(chunk_) * line_max]);
        }
        workers_at_work_.reserve(workers_);
    }

    ~scheduler() EXCLUDES(mu_)
    {
        {
            hold h(mu_);
            stop_ = true;
            wake_all();
        }
        join_workers();
    }

    void start(const std::optional<point>& first) EXCLUDES(mu_)
    {
        started_ = true;
        if (first) {
            char line[line_max];
            const std::size_t len = format_line(first->y, first->x, line);
            out_.place(0, line, len);
            hold h(mu_);
            placed_end_ = copied_end_ = len;
            end_.written = 1;
        }
        if (workers_ == 0) {
            return;
        }
        // The workers are started by a thread of their own: a start takes
        // the system some 0.3 ms, a dozen of them as long as the open of
        // temp.txt, which the calling thread goes on to meanwhile.  Where
        // the system refuses even that thread, the calling thread does all
        // the work.
        try {
            starter_ = std::thread(&scheduler::start_workers, this);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }

    loop_end write() EXCLUDES(mu_)
    {
        if (!started_) {
            start(std::nullopt);
        }
        work(workers_);
        join_workers();
        hold h(mu_);
        return end_;
    }

private:
    using clock = std::chrono::steady_clock;

    // The starting thread: the workers, as many as the system gives.
    void start_workers()
    {
        for (std::size_t k = 0; k < workers_; ++k) {
            // A system short of threads or of memory for their stacks (a
            // limit on processes or on the address space) refuses one: the
            // threads started do the work, the slots of the others stay free.
            try {
                workers_at_work_.emplace_back(&scheduler::work, this, k);
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
    }

    // The calling thread, once the loop is over or stopped.
    void join_workers()
    {
        if (starter_.joinable()) {
            starter_.join();
        }
        for (std::thread& t : workers_at_work_) {
            t.join();
        }
        workers_at_work_.clear();
    }

    // What a slot holds: nothing, a chunk being formatted, one formatted
    // whose place is not yet known, one placed (to be copied to at), one
    // being copied.
    enum class step { free, formatting, formatted, placed, copying };

    // A slot's members are guarded by mu_ (slots_ is), but for its bytes and
    // the results in c: while the slot is formatting, the thread formatting
    // into it owns them, unlocked (it fills c and text); while it is
    // copying, the thread copying from it reads text, unlocked.  text is
    // fixed after construction.
    struct slot {
        std::unique_ptr<char[]> text;
        step state = step::free;
        std::size_t n = 0;             // the chunk's number
        clock::time_point taken;       // when it was taken
        bool dropped = false;          // formatted by the writing thread too, which was first
        std::uint64_t at = 0;          // where its text goes, once placed
        chunk c;
    };

    // Chunk n, from its taking until it and all before it are copied.
    struct entry {
        std::size_t slot = 0;     // where it is
        bool copied = false;
        std::uint64_t end = 0;    // once copied: where its text ends
    };

    // What each thread waits with.
    struct waiter {
        std::condition_variable wake;
        bool waits = false;
        bool for_room = false;    // for room in the ring (a block written)
    };

    static constexpr std::uint64_t block = point_writer::block;

    // The slots of thread k: k * slots_per_thread and on.
    std::size_t own(std::size_t k, std::size_t j) const { return k * slots_per_thread + j; }

    // The text is complete: every chunk placed is copied, and nothing more
    // is to be placed.
    bool text_ended() const REQUIRES(mu_)
    {
        return stop_ || (copied_ == placed_ && (lost_ || (no_more_ && placed_ == claimed_)));
    }

    void wake(std::size_t k) REQUIRES(mu_)
    {
        if (threads_[k].waits) {
            threads_[k].wake.notify_one();
        }
    }

    void wake_all() REQUIRES(mu_)
    {
        for (std::size_t k = 0; k <= workers_; ++k) {
            wake(k);
        }
    }

    // The writing thread has work: a full block, or the end.
    void wake_writer() REQUIRES(mu_)
    {
        if (copied_end_ - written_end_ >= block || text_ended()) {
            wake(workers_);
        }
    }

    // The loop of thread k (workers_: the writing thread).
    void work(std::size_t k) EXCLUDES(mu_)
    {
        const bool writes = k == workers_;
        hold h(mu_);
        for (;;) {
            if (stop_) {
                return;
            }
            const std::size_t i = oldest_placed(k);
            if (i < slots_.size() && slots_[i].at + slots_[i].c.len - written_end_ <= out_.room()) {
                copy(i);
                continue;
            }
            if (writes && copied_end_ - written_end_ >= block) {
                write_blocks();
                continue;
            }
            // The first chunk not yet copied holds back the blocks: when its
            // thread is busy with its next chunk, the writing thread copies
            // it (the text then crosses to its core as it would for the
            // write).
            if (writes && copied_ < placed_ && slots_[entries_[copied_ % window_].slot].state == step::placed) {
                copy(entries_[copied_ % window_].slot);
                continue;
            }
            if (writes && text_ended()) {
                finish();
                return;
            }
            const std::size_t f = free_slot(k);
            // The first chunk without its place holds back the text: when
            // its thread is late with it (descheduled on a busy machine), the
            // writing thread formats it too, and the first copy done counts.
            const clock::time_point late = writes && f < slots_.size() ? first_unplaced_late() : never;
            if (late != never && clock::now() >= late) {
                twin(entries_[placed_ % window_].slot, f);
                continue;
            }
            // Beside workers, the writing thread keeps a slot free for that
            // copy: it takes a chunk only into the first of two free slots.
            const bool more = !no_more_ && !lost_;
            const bool may_take = f < slots_.size() && (!writes || workers_ == 0 || free_slots(k) > 1);
            if (more && may_take && claimed_ - copied_ < window_) {
                take_and_format(f);
                continue;
            }
            if (!writes && !more && holds_nothing(k)) {
                return;  // nothing of its own left, and nothing more to take
            }
            sleep(k, i < slots_.size(), late);
        }
    }

    static constexpr clock::time_point never = clock::time_point::max();

    // Thread k's placed slot of the oldest chunk, or slots_.size().
    std::size_t oldest_placed(std::size_t k) const REQUIRES(mu_)
    {
        std::size_t i = slots_.size();
        for (std::size_t j = 0; j < slots_per_thread; ++j) {
            const std::size_t s = own(k, j);
            if (slots_[s].state == step::placed && (i == slots_.size() || slots_[s].n < slots_[i].n)) {
                i = s;
            }
        }
        return i;
    }

    // A free slot of thread k, or slots_.size().
    std::size_t free_slot(std::size_t k) const REQUIRES(mu_)
    {
        for (std::size_t j = 0; j < slots_per_thread; ++j) {
            if (slots_[own(k, j)].state == step::free) {
                return own(k, j);
            }
        }
        return slots_.size();
    }

    // How many slots of thread k are free.
    std::size_t free_slots(std::size_t k) const REQUIRES(mu_)
    {
        return static_cast<std::size_t>(std::count_if(&slots_[own(k, 0)], &slots_[own(k, 0)] + slots_per_thread,
                                                      [](const slot& s) { return s.state == step::free; }));
    }

    // Every slot of thread k is free.
    bool holds_nothing(std::size_t k) const REQUIRES(mu_)
    {
        return std::all_of(&slots_[own(k, 0)], &slots_[own(k, 0)] + slots_per_thread,
                           [](const slot& s) { return s.state == step::free; });
    }

    // When the thread formatting the first chunk without its place is late
    // with it (three times as long as the last chunk took); never when that
    // chunk is not being formatted, or is being formatted twice already.
    clock::time_point first_unplaced_late() const REQUIRES(mu_)
    {
        if (placed_ == claimed_ || lost_) {
            return never;
        }
        const slot& h = slots_[entries_[placed_ % window_].slot];
        return h.state == step::formatting && !h.dropped ? h.taken + 3 * typical_ : never;
    }

    // Thread k waits until it is woken, or until the time given; for room
    // in the ring when it holds a placed chunk that does not fit.
    void sleep(std::size_t k, bool for_room, clock::time_point until) REQUIRES(mu_)
    {
        waiter& w = threads_[k];
        w.waits = true;
        w.for_room = for_room;
        if (until != never) {
            mu_.wait_until(w.wake, until);
        } else {
            mu_.wait(w.wake);
        }
        w.waits = false;
        w.for_room = false;
    }

    // Takes the next chunk into slot f and formats it, the lock let go
    // meanwhile.
    void take_and_format(std::size_t f) REQUIRES(mu_)
    {
        slot& s = slots_[f];
        s.c.from = next_;
        s.c.count = next_.skip(chunk_);
        if (s.c.count == 0) {
            no_more_ = true;
            wake_all();
            return;
        }
        const std::size_t n = claimed_;
        s.state = step::formatting;
        s.n = n;
        s.taken = clock::now();
        entries_[n % window_] = {f, false, 0};
        ++claimed_;
        format_unlocked(f, true);
        typical_ = clock::now() - s.taken;
        // A chunk that the writing thread formatted meanwhile too, or one
        // after a lost point, is dropped.
        s.state = lost_ || s.dropped ? step::free : step::formatted;
        s.dropped = false;
        place_in_line();
    }

    // Formats the chunk of slot f, which is formatting, the lock let go
    // meanwhile (the slot's text and results are the calling thread's);
    // tells watch_ that it was taken, when told to.
    void format_unlocked(std::size_t f, bool tell) REQUIRES(mu_)
    {
        chunk& c = slots_[f].c;
        char* const text = slots_[f].text.get();
        const std::size_t n = slots_[f].n;
        mu_.unlock();
        if (tell && watch_ != nullptr) {
            watch_->taken(n, f / slots_per_thread == workers_);
        }
        c.format(placing_, text);
        mu_.lock();
    }

    // The writing thread: formats the chunk of slot h, which another thread
    // is late with, into its own slot f; the first of the two done counts.
    void twin(std::size_t h, std::size_t f) REQUIRES(mu_)
    {
        slot& t = slots_[f];
        const std::size_t n = slots_[h].n;
        t.c.from = slots_[h].c.from;
        t.c.count = slots_[h].c.count;
        t.n = n;
        t.state = step::formatting;
        t.taken = clock::now();
        format_unlocked(f, false);
        if (slots_[h].state == step::formatting && slots_[h].n == n && !lost_) {
            slots_[h].dropped = true;
            entries_[n % window_].slot = f;
            t.state = step::formatted;
            place_in_line();
            if (watch_ != nullptr) {
                watch_->twinned(n);
            }
        } else {
            t.state = step::free;
        }
    }

    // Gives the chunks that are formatted and next in line their places,
    // waking each one's thread.
    void place_in_line() REQUIRES(mu_)
    {
        while (!lost_ && placed_ < claimed_ && slots_[entries_[placed_ % window_].slot].state == step::formatted) {
            const std::size_t i = entries_[placed_ % window_].slot;
            slot& s = slots_[i];
            s.at = placed_end_;
            s.state = step::placed;
            placed_end_ += s.c.len;
            end_.written += s.c.lines;
            ++placed_;
            wake(i / slots_per_thread);
            if (s.c.lost) {
                end_.lost_at = s.c.lost_at;
                lost_ = true;
                // The chunks after it are dropped.
                for (slot& t : slots_) {
                    if (t.state == step::formatted) {
                        t.state = step::free;
                    }
                }
                wake_all();
            }
        }
    }

    // Copies the text of slot i to its place in the ring, the lock let go
    // meanwhile; the copied text then runs on to the first chunk not yet
    // copied.
    void copy(std::size_t i) REQUIRES(mu_)
    {
        slot& s = slots_[i];
        s.state = step::copying;
        const std::uint64_t at = s.at;
        const char* const text = s.text.get();
        const std::size_t len = s.c.len;
        mu_.unlock();
        out_.place(at, text, len);
        mu_.lock();
        s.state = step::free;
        wake(i / slots_per_thread);  // when another copied it, its thread may wait for the slot
        entry& e = entries_[s.n % window_];
        e.copied = true;
        e.end = at + len;
        const bool window_was_full = claimed_ - copied_ >= window_;
        while (copied_ < placed_ && entries_[copied_ % window_].copied) {
            copied_end_ = entries_[copied_ % window_].end;
            ++copied_;
        }
        if (window_was_full) {
            wake_all();  // the threads that could take no chunk
        }
        wake_writer();
    }

    // The writing thread: write(end) of the text copied so far, the lock
    // let go meanwhile, and what is written since told.
    template <typename write_to>
    void write_unlocked(write_to write) REQUIRES(mu_)
    {
        const std::uint64_t end = copied_end_;
        mu_.unlock();
        write(end);
        mu_.lock();
        written_end_ = out_.written();
    }

    // The writing thread: the full blocks.
    void write_blocks() REQUIRES(mu_)
    {
        write_unlocked([this](std::uint64_t end) { out_.write_full(end); });
        if (out_.failed()) {
            stop_ = true;
            wake_all();
            return;
        }
        for (std::size_t k = 0; k < workers_; ++k) {
            if (threads_[k].for_room) {
                wake(k);
            }
        }
    }

    // The writing thread, at the end of the text: the rest, then the loop
    // is over.
    void finish() REQUIRES(mu_)
    {
        write_unlocked([this](std::uint64_t end) { out_.finish(end); });
        stop_ = true;
        wake_all();
    }

    // Fixed after construction.
    const placer& placing_;
    const int chunk_;             // stations of a chunk
    const std::size_t workers_;   // thread workers_ is the writing thread
    const std::size_t window_;    // most chunks taken and not yet copied with all before them
    point_writer& out_;           // place() by any thread; the rest by the writing thread
    pace* const watch_;           // a test's, or none

    mutex mu_;
    stations next_ GUARDED_BY(mu_);               // the stations not yet taken
    std::vector<slot> slots_ GUARDED_BY(mu_);     // thread k's are own(k, 0) and on
    std::vector<entry> entries_ GUARDED_BY(mu_);  // chunk n at n % window_
    std::vector<waiter> threads_ GUARDED_BY(mu_); // thread k's at k
    std::size_t claimed_ GUARDED_BY(mu_) = 0;     // chunks taken
    std::size_t placed_ GUARDED_BY(mu_) = 0;      // chunks whose place in the text is known
    std::size_t copied_ GUARDED_BY(mu_) = 0;      // chunks copied, and all before them
    std::uint64_t placed_end_ GUARDED_BY(mu_) = 0;   // the text so far, placed
    std::uint64_t copied_end_ GUARDED_BY(mu_) = 0;   // the text so far, copied
    std::uint64_t written_end_ GUARDED_BY(mu_) = 0;  // the text so far, written
    bool no_more_ GUARDED_BY(mu_) = false;        // every station taken
    bool lost_ GUARDED_BY(mu_) = false;           // a chunk with a lost point is placed: the text ends with it
    bool stop_ GUARDED_BY(mu_) = false;           // the loop is over: the text written, a write failed, or never to be written
    loop_end end_ GUARDED_BY(mu_) = {0, std::nullopt};
    clock::duration typical_ GUARDED_BY(mu_) = std::chrono::milliseconds(1);  // how long the last chunk took to format

    // Owned by the calling thread: started by start(), joined by write() or
    // the destructor.
    std::thread starter_;
    bool started_ = false;
    // Owned by starter_ until it is joined, then by the calling thread.
    std::vector<std::thread> workers_at_work_;
};

station_loop::station_loop(const placer& placing, stations st, spread how, point_writer& out, pace* watch)
{
    // Where the system refuses the memory for the workers, half as many
    // (each needs its slots), and at last the calling thread alone;
    // std::bad_alloc when not even that is had.
    for (int w = how.workers;; w /= 2) {
        try {
            s_ = std::make_unique<scheduler>(placing, st, w, how.chunk, out, watch);
            return;
        } catch (const std::bad_alloc&) {
            if (w == 0) {
                throw;
            }
        }
    }
}

station_loop::~station_loop() = default;

void station_loop::start(const std::optional<point>& first)
{
    s_->start(first);
}

loop_end station_loop::write()
{
    return s_->write();
}

}  // namespace driver
