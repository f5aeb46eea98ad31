#include "io/read.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace io {

read_status read_file(const char* path, const std::function<bool(const char*, std::size_t)>& feed, std::string* why,
                      const wait_note* shared)
{
    // A directory opens for reading on some systems and fails on others;
    // it is no file to read anywhere.
    std::error_code ec;
    if (std::filesystem::is_directory(file_path(path), ec)) {
        if (why != nullptr) {
            *why = error_reason(EISDIR);
        }
        return read_status::cannot_open;
    }
    std::FILE* fp = nullptr;
    if (shared != nullptr) {
        locked_file f = open_shared(path, *shared);
        fp = f.fp;
        if (fp == nullptr && why != nullptr) {
            *why = f.why;
        }
    } else {
        errno = 0;
        fp = open_file(path, "rb");
        if (fp == nullptr && why != nullptr) {
            *why = error_reason(errno);
        }
    }
    if (fp == nullptr) {
        return read_status::cannot_open;
    }
    char buf[4096];
    int error = 0;
    for (;;) {
        errno = 0;
        const std::size_t n = std::fread(buf, 1, sizeof buf, fp);
        if (n < sizeof buf && std::ferror(fp) != 0) {
            error = errno != 0 ? errno : EIO;
        }
        if (n > 0 && !feed(buf, n)) {
            break;
        }
        if (n < sizeof buf) {
            break;  // the end of the file, or a read error
        }
    }
    close_file(fp);
    if (error != 0) {
        if (why != nullptr) {
            *why = error_reason(error);
        }
        return read_status::read_error;
    }
    return read_status::ok;
}

}  // namespace io
