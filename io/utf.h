// UTF-16 and UTF-8, both ways: the conversion of Windows's command line and
// file names (io/platform_windows.cpp) and of labels (dxf/names.cpp).  Pure
// functions, the same on every system.
#ifndef CLOTHOID_IO_UTF_H
#define CLOTHOID_IO_UTF_H

#include <string>
#include <string_view>

namespace io {

// An unpaired surrogate, which a Windows file name may hold, is carried as
// the three bytes UTF-8 would give its code point, so that every UTF-16
// text comes back as it was; a byte that starts no sequence becomes U+FFFD.
//
// Unlike the strict decoder of svg/text.cpp, to_utf16 takes such three
// bytes of a surrogate back as that surrogate: a file name must reach the
// system as it came, where a picture's text must be valid UTF-8 for XML.
std::string to_utf8(std::u16string_view text);
std::u16string to_utf16(std::string_view text);

// text as a message shows it on a terminal: every byte that could steer the
// terminal written as \xNN (two upper-case hex digits), the rest as it is.
// Those are the control characters (below 0x20, and 0x7F), the C1 controls
// U+0080 to U+009F (each byte of their UTF-8 form) and every byte that is
// not part of a UTF-8 sequence.  A name with an escape sequence (ESC [ ...)
// then shows as text and moves no cursor; a backslash stays as it is.
std::string shown(std::string_view text);

}  // namespace io

#endif
