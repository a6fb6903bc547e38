// Feeds arbitrary bytes to the HTML-to-text step of the Maildir provider,
// as the HTML body of a message without a plain-text one.

#include "HtmlText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::platform::mapi::maildir::HtmlText;
    const std::string html(reinterpret_cast<const char*>(data), size);
    const std::string text = HtmlText::fromHtml(html);
    // The text is trimmed, and outside "pre" no more than one blank line
    // ever stands between two blocks.
    if (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.back() == ' ' ||
                          text.back() == '\n')) {
        __builtin_trap();
    }
    const bool preformatted = html.find("pre") != std::string::npos ||
                              html.find("PRE") != std::string::npos ||
                              html.find("Pre") != std::string::npos;
    if (!preformatted && text.find("\n\n\n") != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
