// A legend answer's text as the fetch ahead reads it before the answer is
// parsed: the next part's request taken out of it, or nothing.
#include "orvane/rpc/LegendPrefetch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto request = orvane::LegendPrefetch::nextRequestIn(body);
    // Only plain text between the member's tags is taken: never markup or
    // an escape, whose meaning is the answer reader's.
    if (request && (request->find(u'<') != std::u16string::npos ||
                    request->find(u'&') != std::u16string::npos)) {
        std::abort();
    }
    return 0;
}
