// Text written onto a stream as it is made, in batches of 64 KiB, by
// the writers of both drawing programs: the SVG elements and the DXF
// groups go through one sink, which keeps the system's reason for the
// first write that failed.
#ifndef CLOTHOID_LISTS_SINK_H
#define CLOTHOID_LISTS_SINK_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace lists {

class sink {
public:
    // Writes onto out; without one (nullptr) keeps the text, for text().
    explicit sink(std::FILE* out) : out_(out) {}

    void put(std::string_view s)
    {
        buf_ += s;
        spill();
    }
    void put(char c)
    {
        buf_ += c;
        spill();
    }

    // Writes the whole of from (text another sink put onto a scratch file)
    // from its start.  A failed read of from counts as a failed write.
    void copy(std::FILE* from);

    // Writes what is left and flushes the stream; false when any write
    // failed.  Without a stream, true.
    bool flush();

    // The system's reason for the first write that failed, "" when none
    // did; never empty once one has failed.
    const std::string& fault() const { return fault_; }
    // The text kept, without a stream.
    const std::string& text() const { return buf_; }

    // The size of the batches handed to the stream.
    static constexpr std::size_t batch = std::size_t{1} << 16;

private:
    void spill()
    {
        if (out_ != nullptr && buf_.size() >= batch) {
            hand_on();
        }
    }
    void hand_on();
    void failed();

    std::FILE* out_;
    std::string buf_;  // the text not yet handed to out_
    std::string fault_;
};

}  // namespace lists

#endif
