#include "orvane/bridge/NativeSupport.h"

#include "orvane/bridge/MailweirFrame.h"
#include "vestrel/NounUrl.h"
#include "vestrel/TextEncoding.h"

#include <orvane/platform/mapi/Mapi.h>

namespace orvane {

std::u16string argumentText(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return {};
    }
    const char* bytes = env->GetStringUTFChars(text, nullptr);
    if (bytes == nullptr) {
        throw JavaExceptionPending{};
    }
    std::u16string result;
    vestrel::assignCString(result, bytes, vestrel::kEncodingAscii);
    env->ReleaseStringUTFChars(text, bytes);
    return result;
}

jstring newJavaString(JNIEnv* env, std::u16string_view text) {
    jstring made = env->NewString(reinterpret_cast<const jchar*>(text.data()),
                                  static_cast<jsize>(text.size()));
    if (made == nullptr) {
        throw JavaExceptionPending{};
    }
    return made;
}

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
