/*
 * Reads a file in blocks and picks the hp1 and hp2 lines out of it. read_ref_file has read_file
 * pass each block to ref_reader::feed, which settles line ends and gathers characters into pieces;
 * each finished piece is parsed by handle. Since blocks break anywhere, the unfinished piece and a
 * pending carriage return are kept in the reader between calls, and finish must run after the last
 * block to flush them.
 */
#include "driver/reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "driver/number.h"
#include "driver/platform.h"

namespace driver {

namespace {

// The next token of text at or after *pos, advancing *pos past it; empty
// when none is left.
std::string_view next_token(std::string_view text, std::size_t* pos)
{
    std::size_t i = *pos;
    while (i < text.size() && is_space(text[i])) {
        ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) {
        ++i;
    }
    *pos = i;
    return text.substr(start, i - start);
}

}  // namespace

// Returns false once the byte 0x1A has been met, which ends the text and tells read_file to stop.
// A carriage return is held back until the next character, perhaps in the next block: CR LF
// becomes LF, while CR CR LF becomes CR LF.
bool ref_reader::feed(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n && !ended_; ++i) {
        const char c = p[i];
        if (c == '\x1a') {
            ended_ = true;
            break;
        }
        if (cr_) {
            cr_ = false;
            if (c != '\n') {
                put('\r');
            }
        }
        if (c == '\r') {
            cr_ = true;
        } else {
            put(c);
        }
    }
    return !ended_;
}

void ref_reader::finish()
{
    // A carriage return at the very end has no line feed after it: it stays.
    if (cr_) {
        cr_ = false;
        put('\r');
    }
    if (len_ > 0) {
        end_piece();
    }
}

// A full piece is ended at once, so len_ is below piece_max on entry. The rest of an overlong line
// starts a new piece, whose first token is again tested as a keyword.
void ref_reader::put(char c)
{
    piece_[len_++] = c;
    if (c == '\n' || len_ == piece_max) {
        end_piece();
    }
}

void ref_reader::end_piece()
{
    std::string_view text(piece_, len_);
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    // text points into piece_, which the next put overwrites, so handle copies whatever it keeps.
    handle(text);
    len_ = 0;
}

void ref_reader::handle(std::string_view text)
{
    std::size_t pos = 0;
    const std::string_view keyword = next_token(text, &pos);
    hp_line* line = nullptr;
    if (keyword == "hp1") {
        line = &hp1_;
    } else if (keyword == "hp2") {
        line = &hp2_;
    } else {
        return;
    }
    *line = hp_line{};
    // The record was reset first, so a later line with the same keyword replaces the earlier one
    // whole, even if it has fewer values.
    line->seen = true;
    const std::string_view ytok = next_token(text, &pos);
    const std::string_view xtok = next_token(text, &pos);
    // values counts tokens, not valid numbers: a word reads as 0 and still counts. "hp2 10.5
    // 1e999" gives y = 10.5, x infinite, values = 2 and overflow = "1e999"; if both overflow, the
    // token of y is kept.
    if (!ytok.empty()) {
        const number y = to_number(ytok);
        line->y = y.value;
        line->values = 1;
        if (y.overflow) {
            line->overflow = std::string(ytok);
        }
    }
    if (!xtok.empty()) {
        const number x = to_number(xtok);
        line->x = x.value;
        line->values = 2;
        if (x.overflow && line->overflow.empty()) {
            line->overflow = std::string(xtok);
        }
    }
}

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
        // Cleared so that an old error is not reported as the reason.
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
        // A short read means the end of the file or an error, and ferror tells which. The error is
        // saved because closing the file may change errno; the bytes that did arrive are still fed
        // below.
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

read_status read_ref_file(const char* path, ref_reader& reader, std::string* why, const wait_note& note)
{
    const read_status status =
        read_file(path, [&reader](const char* p, std::size_t n) { return reader.feed(p, n); }, why, &note);
    // Also after a read error, so that a last line without a line end is still parsed.
    if (status != read_status::cannot_open) {
        reader.finish();
    }
    return status;
}

}  // namespace driver
