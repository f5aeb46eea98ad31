// The reference-point reader on arbitrary bytes.  The same bytes are read
// whole, one byte at a time and in chunks of varying size, and once more by
// a slow reading that works on the whole text with string operations: up to
// the first 0x1A, every CR LF made LF, cut into records after each LF or at
// 255 characters, each record cut at its first NUL.  All four must agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/number.h"
#include "io/reader.h"

namespace {

using io::hp_line;

struct result {
    hp_line hp1;
    hp_line hp2;
};

result feed(std::string_view bytes, std::size_t (*chunk)(std::size_t i))
{
    io::ref_reader r;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t n = std::min(chunk(i), bytes.size() - i);
        // Each chunk in a buffer of its own size: a read past it is caught.
        const std::vector<char> piece(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(i + n));
        i += n;
        if (!r.feed(piece.data(), piece.size())) {
            break;
        }
    }
    r.finish();
    return {r.hp1(), r.hp2()};
}

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> w;
    std::string cur;
    for (const char c : line) {
        if (std::strchr(" \t\n\v\f\r", c) != nullptr) {
            if (!cur.empty()) {
                w.push_back(cur);
            }
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) {
        w.push_back(cur);
    }
    return w;
}

result slow(std::string_view bytes)
{
    std::string text(bytes.substr(0, bytes.find('\x1a')));
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
        ++at;
    }
    result r;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        end = std::min(end, start + 255);
        std::string record = text.substr(start, end - start);
        start = end;
        record = record.substr(0, record.find('\0'));
        const std::vector<std::string> w = words(record);
        if (w.empty() || (w[0] != "hp1" && w[0] != "hp2")) {
            continue;
        }
        hp_line& h = w[0] == "hp1" ? r.hp1 : r.hp2;
        h = hp_line{};
        h.seen = true;
        h.values = static_cast<int>(std::min<std::size_t>(w.size() - 1, 2));
        if (h.values >= 1) {
            const io::number y = io::to_number(w[1]);
            h.y = y.value;
            if (y.overflow) {
                h.overflow = w[1];
            }
        }
        if (h.values == 2) {
            const io::number x = io::to_number(w[2]);
            h.x = x.value;
            if (x.overflow && h.overflow.empty()) {
                h.overflow = w[2];
            }
        }
    }
    return r;
}

bool same(const hp_line& a, const hp_line& b)
{
    return a.seen == b.seen && a.values == b.values && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && a.overflow == b.overflow;
}

void expect(const result& got, const result& want, const char* how)
{
    if (!same(got.hp1, want.hp1) || !same(got.hp2, want.hp2)) {
        std::fprintf(stderr,
                     "reader %s: hp1 %d %d %.17g %.17g \"%s\", hp2 %d %d %.17g %.17g \"%s\"; expected hp1 %d %d "
                     "%.17g %.17g \"%s\", hp2 %d %d %.17g %.17g \"%s\"\n",
                     how, got.hp1.seen, got.hp1.values, got.hp1.y, got.hp1.x, got.hp1.overflow.c_str(),
                     got.hp2.seen, got.hp2.values, got.hp2.y, got.hp2.x, got.hp2.overflow.c_str(), want.hp1.seen,
                     want.hp1.values, want.hp1.y, want.hp1.x, want.hp1.overflow.c_str(), want.hp2.seen,
                     want.hp2.values, want.hp2.y, want.hp2.x, want.hp2.overflow.c_str());
        std::abort();
    }
    if (got.hp1.values < 0 || got.hp1.values > 2 || got.hp2.values < 0 || got.hp2.values > 2) {
        std::fprintf(stderr, "reader %s: a value count outside 0 to 2\n", how);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const result whole = feed(bytes, [](std::size_t) { return std::size_t{1} << 30; });
    expect(whole, slow(bytes), "whole, against the slow reading");
    expect(feed(bytes, [](std::size_t) { return std::size_t{1}; }), whole, "byte by byte");
    // Chunks of 1 to 300 bytes, the size following the position.
    expect(feed(bytes, [](std::size_t i) { return i * 7919 % 300 + 1; }), whole, "in chunks");
    return 0;
}
