// Registry hive files, both the persistent and the volatile part.
#include "HiveCodec.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::platform::registry;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KeyNode persistent;
    decodeHive(text, HivePart::persistent, persistent);
    KeyNode volatileRoot;
    decodeHive(text, HivePart::volatileKeys, volatileRoot);
    mergeVolatileKeys(persistent, volatileRoot);
    // What was read must be writable again.
    encodeHive(persistent, HivePart::persistent);
    return 0;
}
