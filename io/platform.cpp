// The part of the platform place that is the same on every system: the wait
// for a lock of open_locked and open_shared (and for an open that another
// program's hold on the file shuts out), with its note, its time limit
// and its check that the name still stands for the file locked, and the
// reasons of failures in messages.  It is plain C++ over the few calls of
// platform_system.h, which platform_posix.cpp and platform_windows.cpp give;
// io/platform.h says what each function promises.
#include "io/platform.h"

#include "io/platform_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace io {

namespace {

using steady = std::chrono::steady_clock;
using sys::attempt;

// A wait for a lock, over the opens of one file.
struct waiting {
    bool noted = false;  // the note has been given
    long holder = 0;     // the holding process the last try saw, 0 when unknown
};

// Tries the lock until it is had, or the system cannot lock the file, or
// lock_give_up_after has passed since start (held); gives the note once,
// lock_note_after after start.  Between tries it sleeps, 1 ms at first and
// at most 16 ms: a lock let go is taken soon, and a wait costs next to
// nothing.
attempt wait_for(const std::function<attempt(long*)>& try_lock, const wait_note& note, steady::time_point start,
                 waiting& w)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const attempt a = try_lock(&w.holder);
        if (a != attempt::held) {
            return a;
        }
        const auto waited = steady::now() - start;
        if (!w.noted && waited >= lock_note_after) {
            w.noted = true;
            if (note.held) {
                note.held(w.holder);
            }
        }
        if (waited >= lock_give_up_after) {
            return attempt::held;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(2 * pause, std::chrono::milliseconds(16));
    }
}

// Why a wait for a lock was given up.
std::string held_for_long(long holder)
{
    return "another run or program has held it for " + std::to_string(lock_give_up_after.count()) + " s" +
           (holder != 0 ? " (process " + std::to_string(holder) + ")" : "");
}

// Opens path and takes the lock, as open_locked and open_shared describe.
locked_file open_under_lock(const char* path, bool exclusive, const wait_note& note)
{
    const auto start = steady::now();
    waiting w;
    for (;;) {
        // An open that another program's hold on the file shuts out (on
        // Windows, a handle that does not share it) is waited for as a lock
        // is, with the same note and time limit; any other failure is the
        // reason at once.
        int fd = -1;
        int err = 0;
        const attempt opened = wait_for(
            [&fd, &err, exclusive, path](long* holder) {
                *holder = 0;  // a system that shuts an open out does not say who holds it
                bool held = false;
                fd = sys::open_fd(path, exclusive, &held);
                err = errno;
                return fd >= 0 ? attempt::locked : held ? attempt::held : attempt::unsupported;
            },
            note, start, w);
        if (opened == attempt::held) {
            return {nullptr, held_for_long(w.holder)};
        }
        if (fd < 0) {
            return {nullptr, sys::open_failure(path, err)};
        }
        // While it is held, the name is looked at on every try: a file
        // removed or replaced under its holder is not waited for.
        const attempt a = wait_for(
            [fd, exclusive, path](long* holder) {
                const attempt got = sys::try_lock(fd, exclusive, holder);
                return got == attempt::held && !sys::still_named(fd, path) ? attempt::moved : got;
            },
            note, start, w);
        if (a == attempt::held) {
            sys::close_fd(fd);
            return {nullptr, held_for_long(w.holder)};
        }
        if (a == attempt::moved || !sys::still_named(fd, path)) {
            // Removed, renamed or replaced while this run waited: the lock
            // goes with the close, and the name is opened again.
            sys::close_fd(fd);
            if (steady::now() - start >= lock_give_up_after) {
                return {nullptr, held_for_long(w.holder)};
            }
            continue;
        }
        if (exclusive && !sys::empty_file(fd)) {
            const int err = errno;
            sys::close_fd(fd);
            return {nullptr, error_reason(err)};
        }
        std::FILE* fp = sys::to_stream(fd, exclusive ? "wb" : "rb");
        if (fp == nullptr) {
            const int err = errno;
            sys::close_fd(fd);
            return {nullptr, error_reason(err)};
        }
        return {fp, ""};
    }
}

}  // namespace

locked_file open_locked(const char* path, const wait_note& note)
{
    return open_under_lock(path, true, note);
}

locked_file open_shared(const char* path, const wait_note& note)
{
    return open_under_lock(path, false, note);
}

std::string error_reason(int err)
{
    std::string why = sys::system_reason(err);
    if (!why.empty()) {
        return why;
    }
    return err != 0 ? std::strerror(err) : "unknown error";
}

}  // namespace io
