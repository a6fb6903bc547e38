// The copy-data records other processes send the watcher: text blocks, the
// mail client's current item and files opened by document viewers.
#include "orvane/watchrecords/CopyDataRecords.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::watcher;
    const ByteView block(reinterpret_cast<const std::byte*>(data), size);
    decodeTextBlock(block);
    decodeItemRecord(block);
    if (const auto record = decodeFileOpenRecord(block)) {
        // What was accepted must read back the same once written again.
        if (decodeFileOpenRecord(encodeFileOpenRecord(*record)) != record) {
            __builtin_trap();
        }
    }
    return 0;
}
