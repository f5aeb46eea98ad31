#include "svg/writer.h"

#include <cerrno>

#include "io/platform.h"
#include "svg/text.h"

namespace svg {

std::string num(double v)
{
    // The C locale: the program never changes it.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

void writer::element(std::string_view name, std::initializer_list<attr> attrs, std::string_view text)
{
    start_tag(name, attrs.begin(), attrs.end());
    finish_element(name, text);
}

void writer::element(std::string_view name, const std::vector<attr>& attrs, std::string_view text)
{
    start_tag(name, attrs.data(), attrs.data() + attrs.size());
    finish_element(name, text);
}

void writer::finish_element(std::string_view name, std::string_view text)
{
    if (text.empty()) {
        buf_ += "/>\n";
    } else {
        buf_ += '>';
        buf_ += xml_text(text);
        buf_ += "</";
        buf_ += name;
        buf_ += ">\n";
    }
    spill();
}

void writer::open(std::string_view name, std::initializer_list<attr> attrs)
{
    start_tag(name, attrs.begin(), attrs.end());
    buf_ += ">\n";
    spill();
}

void writer::close(std::string_view name)
{
    buf_ += "</";
    buf_ += name;
    buf_ += ">\n";
    spill();
}

void writer::raw(std::string_view s)
{
    buf_ += s;
    spill();
}

bool writer::finish()
{
    if (out_ != nullptr) {
        hand_on();
        errno = 0;
        if (fault_.empty() && std::fflush(out_) != 0) {
            failed();
        }
    }
    return fault_.empty();
}

void writer::start_tag(std::string_view name, const attr* first, const attr* last)
{
    buf_ += '<';
    buf_ += name;
    for (const attr* a = first; a != last; ++a) {
        buf_ += ' ';
        buf_ += a->name;
        buf_ += "=\"";
        buf_ += xml_text(a->value);
        buf_ += '"';
    }
}

// Hands the text on in pieces of some 64 KiB.
void writer::spill()
{
    if (out_ != nullptr && buf_.size() >= (std::size_t{1} << 16)) {
        hand_on();
    }
}

// Writes the text kept so far; after a failed write the rest is dropped.
void writer::hand_on()
{
    if (fault_.empty() && !buf_.empty()) {
        errno = 0;
        if (std::fwrite(buf_.data(), 1, buf_.size(), out_) != buf_.size()) {
            failed();
        }
    }
    buf_.clear();
}

// Keeps the reason for the write that just failed, taken at once (on
// Windows it may come from GetLastError, which later calls overwrite).
void writer::failed()
{
    fault_ = io::error_reason(errno != 0 ? errno : EIO);
}

}  // namespace svg
