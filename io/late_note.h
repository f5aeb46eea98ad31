// A note given once when a wait has gone on for lock_note_after: a thread
// of its own, started only for a file that may never end (a FIFO, a
// device), that sleeps until then or until the wait is over.
#ifndef CLOTHOID_IO_LATE_NOTE_H
#define CLOTHOID_IO_LATE_NOTE_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace io {

class late_note {
public:
    // Starts the thread that calls note once lock_note_after has passed,
    // unless the object is gone or claim() came first.  Where the system
    // refuses the thread (std::system_error), there is no note and the wait
    // goes on as it would.
    explicit late_note(std::function<void()> note);

    // The wait is over: no note from now on; the thread is joined.  errno
    // is as it was.
    ~late_note();

    late_note(const late_note&) = delete;
    late_note& operator=(const late_note&) = delete;

    // Takes the note's one turn for another note of the same wait: true
    // when the note has not been given, and then it never is.
    bool claim();

private:
    void watch();

    std::function<void()> note_;
    std::mutex lock_;
    std::condition_variable over_;
    bool done_ = false;   // the wait is over, or claimed
    bool given_ = false;  // the note, or another in its place, has been given
    std::thread thread_;
};

}  // namespace io

#endif
