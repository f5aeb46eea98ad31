#include "driver/writer.h"

#include <cerrno>
#include <cstring>

#include "io/format.h"
#include "io/platform.h"

namespace driver {

std::size_t format_line(double y, double x, char* out)
{
    std::memcpy(out, "pt ", 3);
    const std::size_t n = 3 + io::format_pair(y, x, out + 3);
    out[n] = '\r';
    out[n + 1] = '\n';
    return n + 2;
}

point_writer::point_writer() : buf_(new char[piece + line_max]) {}

point_writer::~point_writer()
{
    if (fp_ != nullptr) {
        io::close_file(fp_);
    }
}

bool point_writer::open(const char* path, const io::wait_note& note)
{
    io::locked_file f = io::open_locked(path, note);
    fp_ = f.fp;
    if (fp_ == nullptr) {
        error_ = f.why;
        return false;
    }
    // The lines are gathered in buf_ and written in whole pieces.
    std::setvbuf(fp_, nullptr, _IONBF, 0);
    return true;
}

void point_writer::write(double y, double x)
{
    len_ += format_line(y, x, buf_.get() + len_);
    if (len_ >= piece) {
        flush(piece);
    }
}

void point_writer::append(const char* text, std::size_t len)
{
    while (len > 0) {
        const std::size_t n = len < piece - len_ ? len : piece - len_;
        std::memcpy(buf_.get() + len_, text, n);
        len_ += n;
        text += n;
        len -= n;
        if (len_ == piece) {
            flush(piece);
        }
    }
}

std::size_t point_writer::take(char* out)
{
    const std::size_t n = len_;
    std::memcpy(out, buf_.get(), n);
    len_ = 0;
    return n;
}

namespace {

// The system's text for the error of the call just made, when it set one.
std::string why(const char* otherwise)
{
    return errno != 0 ? io::error_reason(errno) : otherwise;
}

}  // namespace

// Writes len bytes of text unless a write has failed before.
void point_writer::put(const char* text, std::size_t len)
{
    if (len > 0 && error_.empty()) {
        errno = 0;
        if (std::fwrite(text, 1, len, fp_) != len) {
            error_ = why("write error");
        }
    }
}

// Writes the first len bytes of the buffer and moves what follows them to
// its start.
void point_writer::flush(std::size_t len)
{
    put(buf_.get(), len);
    std::memmove(buf_.get(), buf_.get() + len, len_ - len);
    len_ -= len;
}

bool point_writer::close()
{
    flush(len_);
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
