#include "driver/writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/format.h"
#include "io/platform.h"

namespace driver {

point_writer::~point_writer()
{
    if (fp_ != nullptr) {
        io::close_file(fp_);
    }
}

void point_writer::ring(std::size_t blocks)
{
    const std::size_t n = std::max<std::size_t>(blocks, 2) * block;
    buf_.reset();  // a ring had before goes first: the system may have room for one only
    size_ = 0;
    buf_.reset(new char[n]);
    size_ = n;
}

bool point_writer::open(const char* path, const io::wait_note& note)
{
    io::locked_file f = io::open_locked(path, note);
    fp_ = f.fp;
    if (fp_ == nullptr) {
        error_ = f.why;
        return false;
    }
    // The blocks are gathered in the ring and written whole.
    std::setvbuf(fp_, nullptr, _IONBF, 0);
    return true;
}

void point_writer::place(std::uint64_t at, const char* text, std::size_t len)
{
    // The ring is a whole number of blocks, so a block never crosses its
    // end; a text may, and goes on at its start.
    const std::size_t i = static_cast<std::size_t>(at % size_);
    const std::size_t n = std::min(len, size_ - i);
    std::memcpy(buf_.get() + i, text, n);
    std::memcpy(buf_.get(), text + n, len - n);
}

void point_writer::write_full(std::uint64_t end)
{
    while (end - written_ >= block && !failed()) {
        put(block);
    }
}

void point_writer::finish(std::uint64_t end)
{
    write_full(end);
    if (end > written_ && !failed()) {
        put(static_cast<std::size_t>(end - written_));
    }
}

namespace {

// The system's text for the error of the call just made, when it set one.
std::string why(const char* otherwise)
{
    return errno != 0 ? io::error_reason(errno) : otherwise;
}

}  // namespace

void point_writer::put(std::size_t len)
{
    errno = 0;
    if (std::fwrite(buf_.get() + written_ % size_, 1, len, fp_) != len) {
        error_ = why("write error");
    }
    written_ += len;
}

bool point_writer::close()
{
    if (error_.empty()) {
        errno = 0;
        if (std::fflush(fp_) != 0) {
            error_ = why("write error");
        }
    }
    errno = 0;
    if (io::close_file(fp_) != 0 && error_.empty()) {
        error_ = why("close error");
    }
    fp_ = nullptr;
    return error_.empty();
}

}  // namespace driver
