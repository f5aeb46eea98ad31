/*
 * Reads point lists with a state machine fed byte by byte, and the two reference points through
 * io::ref_reader. read_list hands each chunk to list_reader::feed and then calls finish, which
 * must come last. Bytes build up tokens, ended tokens fill y_ and x_, and the end of a line checks
 * them and hands on the point. The state lives in the members between calls, so a chunk may end in
 * the middle of a token.
 */
#include "lists/read.h"

#include "io/number.h"
#include "io/platform.h"
#include "io/reader.h"

namespace lists {

bool list_reader::feed(const char* p, std::size_t n)
{
    // Stops at the first fault; points of earlier lines have already been handed on by then.
    for (std::size_t i = 0; i < n && fault_.empty(); ++i) {
        put(p[i]);
    }
    return fault_.empty();
}

void list_reader::finish()
{
    // True only if the text after the last line feed holds a token; end_line leaves both values
    // cleared.
    if (fault_.empty() && (in_token_ || token_ > 0)) {
        end_line();
    }
    if (fault_.empty() && points_ == 0) {
        fault_ = "no \"pt\" line";
    }
}

void list_reader::put(char c)
{
    // Tested before skip_, because a line feed must also end a line whose rest is skipped.
    if (c == '\n') {
        end_line();
        ++line_;
        return;
    }
    if (skip_) {
        return;
    }
    if (io::is_space(c)) {
        if (in_token_) {
            end_token();
        }
        return;
    }
    in_token_ = true;
    if (token_ == 0) {
        // Three bytes are enough to tell "pt" from a longer word: "ptarmigan" is kept as "pta",
        // which does not match.
        if (keyword_.size() < 3) {
            keyword_ += c;
        }
    } else if (text_.size() < token_max) {
        text_ += c;
    } else {
        // The excess is dropped but remembered, and end_line makes it a fault if the line has its
        // two numbers.
        too_long_ = true;
    }
}

void list_reader::end_token()
{
    in_token_ = false;
    if (token_ == 0) {
        skip_ = keyword_ != "pt";
    } else if (!too_long_) {
        const io::number num = io::to_number(text_);
        overflow_ = overflow_ || num.overflow;
        if (token_ == 1) {
            y_ = num.value;
        } else {
            x_ = num.value;
        }
    }
    text_.clear();
    // Counted after the token is used, so above, 0 is the keyword, 1 is Y and 2 is X.
    ++token_;
    if (token_ == 3) {
        skip_ = true;  // the rest of a "pt" line is not needed
    }
}

void list_reader::end_line()
{
    // In "pt 1 2" the last number has no space after it and is ended only here.
    if (in_token_) {
        end_token();
    }
    if (keyword_ == "pt") {
        const std::string at = "line " + std::to_string(line_);
        // The count comes first: "pt 5" is reported as lacking numbers, whatever the flags say.
        if (token_ < 3) {
            fault_ = at + " has no two numbers (pt Y X)";
        } else if (too_long_) {
            fault_ = at + " has a number of more than " + std::to_string(token_max) + " characters";
        } else if (overflow_) {
            fault_ = at + " has a number beyond the range of a double";
        } else {
            ++points_;
            put_({y_, x_});
        }
    }
    // y_ and x_ keep old values, which does no harm: a point is handed on only after both were set
    // anew on its line.
    token_ = 0;
    skip_ = false;
    keyword_.clear();
    too_long_ = false;
    overflow_ = false;
}

std::string open_fault(const std::string& path, const std::string& why)
{
    return "cannot open " + path + ": " + why;
}

namespace {

bool hp_usable(const io::hp_line& line)
{
    return line.seen && line.values >= 2 && line.overflow.empty();
}

}  // namespace

std::string read_ref(const std::string& path, dot& hp1, dot& hp2, const io::wait_note& note)
{
    io::ref_reader reader;
    std::string why;
    const io::read_status read = io::read_ref_file(path.c_str(), reader, &why, note);
    if (read != io::read_status::ok) {
        return read == io::read_status::read_error ? "cannot read " + path + ": " + why : open_fault(path, why);
    }
    // hp1 is tested first, so a file that lacks both is reported for hp1.
    const char* unusable = !hp_usable(reader.hp1()) ? "hp1" : !hp_usable(reader.hp2()) ? "hp2" : nullptr;
    if (unusable != nullptr) {
        return path + ": no usable \"" + unusable + " Y X\" line";
    }
    // Assigned only once both are usable; on a fault the caller's points stay unchanged.
    hp1 = {reader.hp1().y, reader.hp1().x};
    hp2 = {reader.hp2().y, reader.hp2().x};
    return "";
}

std::string read_list(const std::string& path, const std::function<void(dot)>& put, const io::wait_note& note)
{
    list_reader reader(put);
    std::string why;
    const io::read_status status = io::read_file(
        path.c_str(), [&reader](const char* p, std::size_t n) { return reader.feed(p, n); }, &why, &note);
    if (status == io::read_status::cannot_open) {
        return open_fault(path, why);
    }
    if (status == io::read_status::read_error) {
        return "cannot read " + path + ": " + why;
    }
    // Does nothing after a fault from feed, so the first fault is the one reported.
    reader.finish();
    if (!reader.fault().empty()) {
        return path + ": " + reader.fault();
    }
    return "";
}

}  // namespace lists
