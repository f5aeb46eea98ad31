// Who may touch what, said to the compiler: Clang's thread-safety
// attributes (checked with -Wthread-safety), empty for other compilers, and
// a mutex and a scoped hold of it that carry them (std::mutex carries none
// in libstdc++).
#ifndef CLOTHOID_DRIVER_LOCKS_H
#define CLOTHOID_DRIVER_LOCKS_H

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define CLOTHOID_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define CLOTHOID_THREAD_ATTRIBUTE(x)
#endif

// A type that is a lock; a type whose objects hold one while they live.
#define CAPABILITY(name) CLOTHOID_THREAD_ATTRIBUTE(capability(name))
#define SCOPED_CAPABILITY CLOTHOID_THREAD_ATTRIBUTE(scoped_lockable)
// A member read and written only with the lock held.
#define GUARDED_BY(m) CLOTHOID_THREAD_ATTRIBUTE(guarded_by(m))
// A function called with the lock held, or without it.
#define REQUIRES(...) CLOTHOID_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) CLOTHOID_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// A function that takes the lock, or lets it go.
#define ACQUIRE(...) CLOTHOID_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) CLOTHOID_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))

namespace driver {

// A mutex, and the waits on a condition variable with it held.
class CAPABILITY("mutex") mutex {
public:
    void lock() ACQUIRE() { m_.lock(); }
    void unlock() RELEASE() { m_.unlock(); }

    // Lets the mutex go while it waits on cv, until it is woken (or, for
    // the second, until the time given); holds it again before it returns.
    void wait(std::condition_variable& cv) REQUIRES(this)
    {
        std::unique_lock<std::mutex> held(m_, std::adopt_lock);
        cv.wait(held);
        held.release();
    }
    void wait_until(std::condition_variable& cv, std::chrono::steady_clock::time_point until) REQUIRES(this)
    {
        std::unique_lock<std::mutex> held(m_, std::adopt_lock);
        cv.wait_until(held, until);
        held.release();
    }

private:
    std::mutex m_;
};

// Holds a mutex from its construction to the end of its scope.
class SCOPED_CAPABILITY hold {
public:
    explicit hold(mutex& m) ACQUIRE(m) : m_(m) { m_.lock(); }
    ~hold() RELEASE() { m_.unlock(); }
    hold(const hold&) = delete;
    hold& operator=(const hold&) = delete;

private:
    mutex& m_;
};

}  // namespace driver

#endif
