// Feeds arbitrary bytes to the HTML-to-text step of the Maildir provider,
// as the HTML body of a message without a plain-text one.

#include "HtmlText.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::platform::mapi::maildir::HtmlText;
    const std::string html(reinterpret_cast<const char*>(data), size);
    const std::string text = HtmlText::fromHtml(html);
    // The text neither starts with a line break nor ends in white space
    // (only "pre" may indent its first line). Blocks never stand more than
    // one blank line apart: only "pre" and "br" write line breaks of their
    // own.
    if (!text.empty() && (text.front() == '\n' || text.back() == ' ' || text.back() == '\n')) {
        __builtin_trap();
    }
    std::string lower = html;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const bool ownBreaks =
        lower.find("pre") != std::string::npos || lower.find("br") != std::string::npos;
    if (!ownBreaks && text.find("\n\n\n") != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
