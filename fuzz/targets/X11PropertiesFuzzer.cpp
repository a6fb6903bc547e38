// A window property as another X client set it: the first byte picks the
// type and the format, the rest are the property's bytes.
#include <cstddef>
#include <cstdint>
#include <orvane/platform/desktop/X11Properties.h>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::platform::desktop;
    if (size == 0) {
        return 0;
    }
    const auto type = static_cast<TextType>(data[0] % 3);
    const int format = (data[0] & 0x10) != 0 ? 32 : 8;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const auto title = decodeTitle(type, format, bytes);
    if (title.size() > kMaxTitleUnits) {
        __builtin_trap();
    }
    (void)decodeWindowClass(format, bytes);
    (void)decodeCardinals(format, bytes);
    return 0;
}
