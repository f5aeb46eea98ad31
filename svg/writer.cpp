/*
 * Builds markup from element names and attributes and passes it piece by piece to the sink. Both
 * forms of element share start_tag, which leaves the tag unclosed so that finish_element can end
 * it according to the text. Nothing tracks nesting: the caller must match each open with a close
 * of the same name.
 */
#include "svg/writer.h"

#include <cstdio>

#include "svg/text.h"

namespace svg {

std::string num(double v)
{
    // The C locale: the program never changes it.
    char buf[32];
    // At most 31 characters fit, so 28 before the point, sign included; a longer number is cut.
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
        out_.put("/>\n");
    } else {
        out_.put('>');
        out_.put(xml_text(text));
        out_.put("</");
        out_.put(name);
        out_.put(">\n");
    }
}

void writer::open(std::string_view name, std::initializer_list<attr> attrs)
{
    start_tag(name, attrs.begin(), attrs.end());
    out_.put(">\n");
}

void writer::close(std::string_view name)
{
    out_.put("</");
    out_.put(name);
    out_.put(">\n");
}

void writer::raw(std::string_view s)
{
    out_.put(s);
}

void writer::start_tag(std::string_view name, const attr* first, const attr* last)
{
    // Names go out unescaped; only values pass through xml_text, whose &quot; keeps a value inside
    // its quotes.
    out_.put('<');
    out_.put(name);
    for (const attr* a = first; a != last; ++a) {
        out_.put(' ');
        out_.put(a->name);
        out_.put("=\"");
        out_.put(xml_text(a->value));
        out_.put('"');
    }
}

}  // namespace svg
