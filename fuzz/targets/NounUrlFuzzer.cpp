// URL unescaping and the noun URL parsers, over URLs as the server or a
// drag hands them over.
#include "vestrel/NounUrl.h"
#include "vestrel/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void parseAll(std::u16string_view url) {
    vestrel::urlFamilyOf(url);
    vestrel::urlUnescape(url);
    std::u16string first;
    std::u16string second;
    vestrel::parseMessageUrl(url, first);
    vestrel::parseAttachmentUrl(url, first, second);
    vestrel::parseSmtpUrl(url, first);
    std::u16string rotated(url);
    vestrel::rot13FileUrl(rotated);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As text (how URLs arrive) and as raw UTF-16 units (lone surrogates too).
    parseAll(vestrel::fromNarrow(std::string_view(reinterpret_cast<const char*>(data), size),
                                 vestrel::kEncodingUtf8));
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    parseAll(units);
    return 0;
}
