#include "lists/output.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "io/platform.h"

namespace lists {

namespace fs = std::filesystem;

namespace {

// Links followed before a name counts as a loop, as the systems do.
constexpr int max_links = 40;
// New files tried beside the target (NAME.new, NAME.new1, ...) before
// giving up: each that exists belongs to someone else.
constexpr int max_fresh = 100;

}  // namespace

output_file::output_file(std::string path) : path_(std::move(path)) {}

output_file::~output_file()
{
    if (out_ != nullptr && out_ != stdout) {
        std::fclose(out_);
    }
    drop_new();
}

bool output_file::open()
{
    // Standard output, also by a name of the file it writes into
    // (/dev/stdout, the FILE of >>FILE): written where the shell put it,
    // never replaced.
    if (path_.empty() || io::names_standard_output(path_.c_str())) {
        io::standard_output_as_bytes();  // the bytes of a file of -o
        out_ = stdout;
        return true;
    }
    if (io::names_device(path_.c_str())) {
        return write_directly();
    }
    // What the name stands for, as the system follows its links (also
    // /dev/stdout and /proc/self/fd/N, whose links name no file).
    std::error_code ec;
    const fs::path given = io::file_path(path_.c_str());
    const fs::file_status st = fs::status(given, ec);
    if (ec && st.type() != fs::file_type::not_found) {
        return fail(ec.message());
    }
    if (fs::is_directory(st)) {
        return fail(EISDIR);
    }
    if (st.type() != fs::file_type::not_found && !fs::is_regular_file(st)) {
        return write_directly();
    }
    // A file, or none yet: the name the links on the way end at.
    fs::path p = given;
    for (int i = 0; fs::is_symlink(fs::symlink_status(p, ec)); ++i) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) {
            return fail(ec.message());
        }
        if (i == max_links) {
            return fail(ELOOP);
        }
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    if (fs::is_regular_file(st) && !fs::is_regular_file(fs::status(p, ec))) {
        return write_directly();  // a link the system resolves but names no file
    }
    target_ = io::file_name(p);
    if (io::owned_by_another(target_.c_str())) {
        return write_directly();  // in place, so that it stays the owner's
    }
    if (fs::is_regular_file(st)) {
        // Replaced only where it could have been written.
        std::FILE* old = io::open_file(target_.c_str(), "r+b");
        if (old == nullptr) {
            return fail(errno);
        }
        std::fclose(old);
    }
    for (int i = 0; i < max_fresh && out_ == nullptr; ++i) {
        const std::string name = target_ + ".new" + (i > 0 ? std::to_string(i) : "");
        errno = 0;
        out_ = io::create_new(name.c_str());
        if (out_ != nullptr) {
            fresh_ = name;  // removed by a signal that ends the program, too
        } else if (errno != EEXIST) {
            return fail(errno);
        }
    }
    if (out_ == nullptr) {
        // Left, most likely, by runs that were killed before they ended.
        return fail("no new file can be made beside it: " + target_ + ".new and " + target_ + ".new1 to " +
                    target_ + ".new" + std::to_string(max_fresh - 1) +
                    " all exist (left by runs that were stopped? remove them)");
    }
    if (fs::is_regular_file(st)) {
        fs::permissions(io::file_path(fresh_.c_str()), st.permissions(), ec);
    }
    return true;
}

bool output_file::write_directly()
{
    out_ = io::open_file(path_.c_str(), "wb");
    return out_ != nullptr || fail(errno);
}

bool output_file::finish(const std::string& write_fault)
{
    if (out_ == stdout) {
        out_ = nullptr;
        if (!write_fault.empty()) {
            return fail(write_fault);
        }
        return std::fflush(stdout) == 0 || fail(errno);
    }
    std::FILE* out = std::exchange(out_, nullptr);
    if (!write_fault.empty()) {
        std::fclose(out);
        drop_new();
        return fail(write_fault);
    }
    if (fresh_.empty()) {
        return std::fclose(out) == 0 || fail(errno);
    }
    errno = 0;
    if (!io::sync_file(out)) {
        const int err = errno;
        std::fclose(out);
        drop_new();
        return fail(err);
    }
    if (std::fclose(out) != 0) {
        const int err = errno;
        drop_new();
        return fail(err);
    }
    const std::string reason = io::replace_file(fresh_.c_str(), target_.c_str());
    if (!reason.empty()) {
        drop_new();
        return fail(reason);
    }
    fresh_.clear();
    return true;
}

// A failure that the C library reports without a reason (on Windows a
// close whose flush of a full disk fails leaves errno 0, and the system's
// last error is what an earlier call left) is an input/output error, as
// the sink says of such a write.
bool output_file::fail(int err)
{
    return fail(io::error_reason(err != 0 ? err : EIO));
}

bool output_file::fail(const std::string& reason)
{
    fault_ = "cannot write " + (path_.empty() ? std::string("standard output") : path_) + ": " + reason;
    return false;
}

// Removes the new file this program made, and nothing else.  Also while a
// refused allocation unwinds the run: nothing it calls may throw.
void output_file::drop_new() noexcept
{
    if (!fresh_.empty()) {
        io::remove_on_signal(nullptr);
        try {
            std::error_code ec;
            fs::remove(io::file_path(fresh_.c_str()), ec);
        } catch (...) {
            std::remove(fresh_.c_str());  // the name as the C library takes it
        }
        fresh_.clear();
    }
}

}  // namespace lists
