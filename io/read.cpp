#include "io/read.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "io/late_note.h"

namespace io {

namespace {

// A file whose open or reading may not end: no regular file, and there
// (a FIFO, a device, or what the system does not say).
bool may_not_end(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
    return type != file_type::regular && type != file_type::not_found && type != file_type::none;
}

}  // namespace

std::string waiting_to_end(const std::string& path)
{
    return "waiting for " + path + " to end (it is a FIFO or a device)";
}

std::string waiting_for_holder(const std::string& path, long holder)
{
    return "waiting for " + path + ", which another run or program holds" +
           (holder != 0 ? " (process " + std::to_string(holder) + ")" : "");
}

read_status read_file(const char* path, const std::function<bool(const char*, std::size_t)>& feed, std::string* why,
                      const wait_note* shared)
{
    // A directory opens for reading on some systems and fails on others;
    // it is no file to read anywhere.
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(file_path(path), ec).type();
    if (type == std::filesystem::file_type::directory) {
        if (why != nullptr) {
            *why = error_reason(EISDIR);
        }
        return read_status::cannot_open;
    }
    // Only a file that may not end has a watcher: a regular file, the
    // common case, starts no thread.
    std::optional<late_note> unended;
    wait_note claimed;  // the lock's note, given only if the watcher's has not been
    const wait_note* notes = shared;
    if (shared != nullptr && shared->unended && may_not_end(type)) {
        unended.emplace(shared->unended);
        claimed.held = [&unended, shared](long holder) {
            if (unended->claim() && shared->held) {
                shared->held(holder);
            }
        };
        notes = &claimed;
    }
    std::FILE* fp = nullptr;
    if (shared != nullptr) {
        locked_file f = open_shared(path, *notes);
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
    unended.reset();
    if (error != 0) {
        if (why != nullptr) {
            *why = error_reason(error);
        }
        return read_status::read_error;
    }
    return read_status::ok;
}

}  // namespace io
