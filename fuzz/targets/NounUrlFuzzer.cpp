// URL unescaping and the noun URL parsers, over URLs as the server or a
// drag hands them over; file URLs (a browser's page, a desktop link) to
// paths, and paths, any bytes, through their text and back.
#include "vestrel/NounUrl.h"
#include "vestrel/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    vestrel::parseFileUrl(url);
}

void checkPath(std::string_view bytes) {
    vestrel::fileUrlPath(bytes);
    const std::u16string text = vestrel::pathText(bytes);
    if (vestrel::pathBytes(text) != bytes) {
        std::abort(); // a path must come back as its exact bytes
    }
    if (bytes.starts_with('/') && bytes.find('\0') == std::string_view::npos &&
        vestrel::parseFileUrl(vestrel::makeFileUrl(text)) != std::string(bytes)) {
        std::abort(); // and so must a local file's noun URL
    }
    vestrel::pathDisplayText(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As text (how URLs arrive) and as raw UTF-16 units (lone surrogates too).
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    parseAll(vestrel::fromNarrow(bytes, vestrel::kEncodingUtf8));
    checkPath(bytes);
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    parseAll(units);
    return 0;
}
