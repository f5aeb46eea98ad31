/*
 * Collects the points of "pt Y X" lines one character at a time, so a line may be split anywhere
 * between two blocks. read_list feeds the file to a list_reader in blocks of up to 4096 bytes,
 * then calls finish. The first fault ends the parsing and comes back as text; the caller's dots
 * are replaced only on success.
 */
#include "svg/lists.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "driver/number.h"
#include "driver/platform.h"

namespace svg {

bool list_reader::feed(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n && fault_.empty(); ++i) {
        put(p[i]);
    }
    return fault_.empty();
}

void list_reader::finish()
{
    // A last line without a newline is still pending: in_token_ is set after "pt 1 2", token_ is
    // above 0 after "pt 1 2 ".
    if (fault_.empty() && (in_token_ || token_ > 0)) {
        end_line();
    }
    if (fault_.empty() && dots_.empty()) {
        fault_ = "no \"pt\" line";
    }
}

void list_reader::put(char c)
{
    if (c == '\n') {
        end_line();
        ++line_;
        return;
    }
    if (skip_) {
        return;
    }
    if (driver::is_space(c)) {
        if (in_token_) {
            end_token();
        }
        return;
    }
    in_token_ = true;
    if (token_ == 0) {
        // Three characters are enough to tell "pt" from a longer word such as "ptx".
        if (keyword_.size() < 3) {
            keyword_ += c;
        }
    } else if (text_.size() < token_max) {
        text_ += c;
    } else {
        too_long_ = true;
    }
}

void list_reader::end_token()
{
    in_token_ = false;
    // token_ counts the finished tokens: in "pt 3 4" the keyword ends at 0, 3 goes to y_ at 1 and
    // 4 to x_ at 2.
    if (token_ == 0) {
        skip_ = keyword_ != "pt";
    } else if (!too_long_) {
        const driver::number num = driver::to_number(text_);
        overflow_ = overflow_ || num.overflow;
        if (token_ == 1) {
            y_ = num.value;
        } else {
            x_ = num.value;
        }
    }
    text_.clear();
    ++token_;
    if (token_ == 3) {
        skip_ = true;  // the rest of a "pt" line is not needed
    }
}

void list_reader::end_line()
{
    if (in_token_) {
        end_token();
    }
    if (keyword_ == "pt") {
        const std::string at = "line " + std::to_string(line_);
        // Tested first, since y_ and x_ may still hold an earlier line's values.
        if (token_ < 3) {
            fault_ = at + " has no two numbers (pt Y X)";
        } else if (too_long_) {
            fault_ = at + " has a number of more than " + std::to_string(token_max) + " characters";
        } else if (overflow_) {
            fault_ = at + " has a number beyond the range of a double";
        } else {
            dots_.push_back({y_, x_});
        }
    }
    token_ = 0;
    skip_ = false;
    keyword_.clear();
    too_long_ = false;
    overflow_ = false;
}

std::string read_list(const std::string& path, std::vector<dot>& dots)
{
    // A directory opens for reading on some systems; it is no point list.
    std::error_code ec;
    if (std::filesystem::is_directory(driver::file_path(path.c_str()), ec)) {
        return "cannot open " + path;
    }
    std::FILE* fp = driver::open_file(path.c_str(), "rb");
    if (fp == nullptr) {
        return "cannot open " + path;
    }
    list_reader reader;
    char buf[4096];
    int error = 0;
    for (;;) {
        // Cleared so that an older error is not reported as this read's.
        errno = 0;
        const std::size_t n = std::fread(buf, 1, sizeof buf, fp);
        if (n < sizeof buf && std::ferror(fp) != 0) {
            error = errno != 0 ? errno : EIO;
        }
        if (n > 0 && !reader.feed(buf, n)) {
            break;
        }
        if (n < sizeof buf) {
            break;  // the end of the file, or a read error
        }
    }
    std::fclose(fp);
    // A read error goes before a fault in the text, which may only come from the data being cut
    // short.
    if (error != 0) {
        return "cannot read " + path + ": " + std::strerror(error);
    }
    reader.finish();
    if (!reader.fault().empty()) {
        return path + ": " + reader.fault();
    }
    dots = std::move(reader.dots());
    return "";
}

}  // namespace svg
