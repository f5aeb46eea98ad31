// Feeds bytes to a reader that takes them in any pieces (feed, then finish):
// all at once, or one byte at a time, which must read alike.
#ifndef CLOTHOID_TESTS_FEED_H
#define CLOTHOID_TESTS_FEED_H

#include <string>

template <class Reader>
void read_all(Reader& r, const std::string& bytes, bool bytewise)
{
    if (bytewise) {
        for (const char c : bytes) {
            if (!r.feed(&c, 1)) {
                break;
            }
        }
    } else {
        r.feed(bytes.data(), bytes.size());
    }
    r.finish();
}

#endif
