// What xdg-mime wrote when asked for a type's default program, as the
// desktop's opener reads it: blanks alone name no program, anything else
// names one.
#include "orvane/platform/shell/TypeOpener.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    bool onlyBlanks = true;
    for (char c : answer) {
        onlyBlanks = onlyBlanks && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    }
    if (orvane::platform::shell::namesNoProgram(answer) != onlyBlanks) {
        __builtin_trap();
    }
    return 0;
}
