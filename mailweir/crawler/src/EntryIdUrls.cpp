#include "orvane/mailweir/EntryIdUrls.h"

#include "vestrel/NounUrl.h"
#include "vestrel/TextEncoding.h"

#include <orvane/platform/mapi/Mapi.h>

namespace orvane {

std::optional<std::string> entryIdTextFromUrl(std::u16string_view url) {
    std::u16string id;
    if (!vestrel::parseMessageUrl(url, id)) {
        return std::nullopt;
    }
    return vestrel::toNarrow(id, vestrel::kEncodingAscii);
}

std::optional<std::vector<platform::mapi::BYTE>> entryIdFromHex(const std::string& hex) {
    if (hex.empty() || hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<platform::mapi::BYTE> bytes(hex.size() / 2);
    if (!platform::mapi::FBinFromHex(hex.c_str(), bytes.data())) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<platform::mapi::BYTE>> entryIdFromUrl(std::u16string_view url) {
    auto hex = entryIdTextFromUrl(url);
    if (!hex) {
        return std::nullopt;
    }
    return entryIdFromHex(*hex);
}

} // namespace orvane
