// Feeds arbitrary bytes to the reader of Evolution's account files and to
// the message argument made from a Message-ID, and checks what they keep:
// an account's path is absolute, and the argument is "mid:" followed only
// by letters, digits, "-._~@" and percent escapes.

#include <cstddef>
#include <cstdint>
#include <orvane/platform/shell/EvolutionView.h>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::platform::shell;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto path = maildirAccountPath(text); path && !path->is_absolute()) {
        __builtin_trap();
    }
    if (const auto argument = evolutionMessageArgument(text)) {
        if (!argument->starts_with("mid:")) {
            __builtin_trap();
        }
        constexpr std::string_view kKept =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~@%";
        if (argument->find_first_not_of(kKept, 4) != std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
