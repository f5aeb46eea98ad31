#include "driver/writer.h"

#include <cerrno>
#include <cstring>

#include "driver/format.h"
#include "driver/platform.h"

namespace driver {

point_writer::~point_writer()
{
    if (fp_ != nullptr) {
        std::fclose(fp_);
    }
}

bool point_writer::open(const char* path)
{
    fp_ = open_locked(path);
    if (fp_ == nullptr) {
        return false;
    }
    // The lines are gathered in buf_ and written in whole blocks.
    std::setvbuf(fp_, nullptr, _IONBF, 0);
    return true;
}

void point_writer::write(double y, double x)
{
    if (buf_size - len_ < line_max) {
        flush();
    }
    char* p = buf_ + len_;
    *p++ = 'p';
    *p++ = 't';
    *p++ = ' ';
    p += format_e(y, p);
    *p++ = ' ';
    p += format_e(x, p);
    *p++ = '\r';
    *p++ = '\n';
    len_ = static_cast<std::size_t>(p - buf_);
}

void point_writer::flush()
{
    if (len_ > 0 && error_.empty()) {
        errno = 0;
        if (std::fwrite(buf_, 1, len_, fp_) != len_) {
            error_ = errno != 0 ? std::strerror(errno) : "write error";
        }
    }
    len_ = 0;
}

bool point_writer::close()
{
    flush();
    if (error_.empty()) {
        errno = 0;
        if (std::fflush(fp_) != 0) {
            error_ = errno != 0 ? std::strerror(errno) : "write error";
        }
    }
    errno = 0;
    if (std::fclose(fp_) != 0 && error_.empty()) {
        error_ = errno != 0 ? std::strerror(errno) : "close error";
    }
    fp_ = nullptr;
    return error_.empty();
}

}  // namespace driver
