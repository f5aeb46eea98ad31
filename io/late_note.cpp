#include "io/late_note.h"

#include <cerrno>
#include <new>
#include <system_error>
#include <utility>

#include "io/platform.h"

namespace io {

late_note::late_note(std::function<void()> note) : note_(std::move(note))
{
    try {
        thread_ = std::thread([this] { watch(); });
    } catch (const std::system_error&) {
        // No thread to be had (a limit on threads or on the address
        // space): the wait goes on without its note.
    }
}

late_note::~late_note()
{
    const int err = errno;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        done_ = true;
    }
    over_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
    errno = err;
}

bool late_note::claim()
{
    const std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
    if (given_) {
        return false;
    }
    given_ = true;
    return true;
}

void late_note::watch()
{
    std::unique_lock<std::mutex> hold(lock_);
    if (over_.wait_for(hold, lock_note_after, [this] { return done_; })) {
        return;
    }
    given_ = true;
    // Given under the lock: once the wait is over, no note comes after.
    try {
        note_();
    } catch (const std::bad_alloc&) {
        // No memory left for the note's text: the wait goes on without it.
    }
}

}  // namespace io
