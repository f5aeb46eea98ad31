// Writing SVG: elements with their attributes, onto a file through the
// drawing programs' sink (lists/sink.h).
#ifndef CLOTHOID_SVG_WRITER_H
#define CLOTHOID_SVG_WRITER_H

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lists/sink.h"

namespace svg {

struct attr {
    std::string_view name;
    std::string value;  // any text: written as XML allows it
};

// A pixel coordinate or size, to two decimals.
std::string num(double v);

class writer {
public:
    // Writes onto out; without one (nullptr) keeps the text, for text().
    explicit writer(std::FILE* out) : out_(out) {}

    // <name a="v" ...>text</name>, or <name a="v" .../> without text, on a
    // line of its own.
    void element(std::string_view name, std::initializer_list<attr> attrs, std::string_view text = {});
    // The same, with the attributes of a list made at run time.
    void element(std::string_view name, const std::vector<attr>& attrs, std::string_view text = {});
    // <name a="v" ...> and </name>, around the elements written between.
    void open(std::string_view name, std::initializer_list<attr> attrs = {});
    void close(std::string_view name);
    // Text written as it is: the XML declaration and fixed markup.
    void raw(std::string_view s);

    // Writes what is left; false when any write failed.
    bool finish() { return out_.flush(); }
    // The system's reason for the first write that failed, "" when none did.
    const std::string& fault() const { return out_.fault(); }
    const std::string& text() const { return out_.text(); }

private:
    void start_tag(std::string_view name, const attr* first, const attr* last);
    void finish_element(std::string_view name, std::string_view text);

    lists::sink out_;
};

}  // namespace svg

#endif
