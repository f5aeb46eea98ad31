#include "lists/sink.h"

#include <cerrno>

#include "io/platform.h"

namespace lists {

void sink::copy(std::FILE* from)
{
    std::rewind(from);
    char buf[batch];
    while (fault_.empty()) {
        errno = 0;
        const std::size_t n = std::fread(buf, 1, sizeof buf, from);
        if (n == 0) {
            if (std::ferror(from) != 0) {
                failed();
            }
            return;
        }
        put(std::string_view(buf, n));
    }
}

bool sink::flush()
{
    if (out_ == nullptr) {
        return true;
    }
    hand_on();
    errno = 0;
    if (fault_.empty() && std::fflush(out_) != 0) {
        failed();
    }
    return fault_.empty();
}

// Writes the text kept so far onto out_; after a failed write the rest is
// dropped.
void sink::hand_on()
{
    if (fault_.empty() && !buf_.empty()) {
        errno = 0;
        if (std::fwrite(buf_.data(), 1, buf_.size(), out_) != buf_.size()) {
            failed();
        }
    }
    buf_.clear();
}

// Keeps the reason for the call that just failed, taken at once (on
// Windows it may come from GetLastError, which later calls overwrite).  A
// stream may fail without saying why, errno left 0: the reason is then the
// general one of a failed input or output, never "unknown error".
void sink::failed()
{
    fault_ = io::error_reason(errno != 0 ? errno : EIO);
}

}  // namespace lists
