// The number conversion on arbitrary text, against the slow reading of the
// same grammar in tests/reference/number.h.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "io/number.h"
#include "tests/reference/number.h"

namespace {

[[noreturn]] void fail(std::string_view s, const io::number& got, double want, bool want_overflow)
{
    std::fprintf(stderr, "to_number(\"%.*s\") = %.17g (overflow %d), strtod gives %.17g (overflow %d)\n",
                 static_cast<int>(s.size() > 200 ? 200 : s.size()), s.data(), got.value, got.overflow, want,
                 want_overflow);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view s(reinterpret_cast<const char*>(data), size);
    const io::number got = io::to_number(s);

    const io::number want = reference::read_number(s);
    // Bit for bit, so that the sign of a zero counts too.
    if (got.overflow != want.overflow || std::memcmp(&got.value, &want.value, sizeof want.value) != 0) {
        fail(s, got, want.value, want.overflow);
    }
    return 0;
}
