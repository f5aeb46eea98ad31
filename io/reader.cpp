/*
 * Turns the bytes of a reference-point file into two hp_line results, keeping one record in
 * memory. Bytes go from feed through put into record_, and each full record through end_record to
 * handle. The state lasts between calls of feed, so a chunk may end anywhere; finish must follow
 * the last one, or an unterminated last record is lost.
 */
#include "io/reader.h"

#include "io/number.h"

namespace io {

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

bool ref_reader::feed(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n && !ended_; ++i) {
        const char c = p[i];
        if (c == '\x1a') {
            ended_ = true;
            break;
        }
        // The byte after a held carriage return decides its fate: "\r\r\n" puts one '\r', then
        // '\n'.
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
        end_record();
    }
}

void ref_reader::put(char c)
{
    // In bounds, since end_record sets len_ to 0 once it reaches record_max: 300 characters and a
    // line feed make records of 255 and 46.
    record_[len_++] = c;
    if (c == '\n' || len_ == record_max) {
        end_record();
    }
}

void ref_reader::end_record()
{
    std::string_view text(record_, len_);
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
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
    // The reset above drops an earlier line's values: "hp1 3 4" and then "hp1 5" leave values 1
    // and x 0.0.
    line->seen = true;
    const std::string_view ytok = next_token(text, &pos);
    const std::string_view xtok = next_token(text, &pos);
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

read_status read_ref_file(const char* path, ref_reader& reader, std::string* why, const wait_note& note)
{
    const read_status status =
        read_file(path, [&reader](const char* p, std::size_t n) { return reader.feed(p, n); }, why, &note);
    // After a read error too, the partial last record is handled.
    if (status != read_status::cannot_open) {
        reader.finish();
    }
    return status;
}

}  // namespace io
