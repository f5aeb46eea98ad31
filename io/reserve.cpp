#include "io/reserve.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace io {

namespace {

// As large as the C++ run time's own emergency pool for exceptions: room
// for the exception object and for the few small allocations of the
// message after it.  Below the size that malloc maps on its own, so that
// the bytes freed stay in the heap for the next small request.
constexpr std::size_t reserve_size = 64 * 1024;

// Held from hold_reserve() until the first refused allocation, on whatever
// thread that happens.
std::atomic<void*> reserve{nullptr};

// Called by operator new when the system refuses memory.  The first time it
// frees the reserve and returns, so operator new tries again: a small
// request then succeeds; a larger one fails again and comes back here, now
// to throw std::bad_alloc, whose own object the freed reserve has room for.
void let_reserve_go()
{
    if (void* r = reserve.exchange(nullptr)) {
        std::free(r);
        return;
    }
    throw std::bad_alloc();
}

}  // namespace

bool hold_reserve()
{
    if (reserve.load() == nullptr) {
        void* r = std::malloc(reserve_size);
        if (r == nullptr) {
            return false;
        }
        // Touched, so that a system that hands out memory lazily has
        // really given it.
        static_cast<volatile char*>(r)[0] = 0;
        reserve.store(r);
    }
    std::set_new_handler(let_reserve_go);
    return true;
}

}  // namespace io
