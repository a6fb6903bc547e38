#include "orvane/mailweir/MapiPropertyHelpers.h"

#include "orvane/mailweir/MailweirError.h"

#include <vector>
#include <vestrel/TextEncoding.h>

namespace orvane {

using namespace platform::mapi;

vestrel::BaseError* ansiToWide(const char* text, std::u16string& out) {
    if (text == nullptr) {
        return new MailweirError(errConvertANSIStrLen);
    }
    // Invalid UTF-8 becomes U+FFFD, as the platform's conversion does
    // without strict checking, so the conversion itself cannot fail.
    out = vestrel::fromNarrow(text, vestrel::kEncodingUtf8);
    return nullptr;
}

vestrel::BaseError* getStringProp(const SPropValue& value, std::u16string& out) {
    switch (PROP_TYPE(value.ulPropTag)) {
    case PT_UNICODE:
        if (value.Value.lpszW == nullptr) {
            return new MailweirError(errGetStrPropError);
        }
        out = value.Value.lpszW;
        return nullptr;
    case PT_STRING8:
        return ansiToWide(value.Value.lpszA, out);
    default:
        return new MailweirError(errGetStrPropError);
    }
}

vestrel::BaseError* getMVCount(const SPropValue& value, ULONG& count) {
    switch (PROP_TYPE(value.ulPropTag)) {
    case PT_MV_STRING8:
        count = value.Value.MVszA.cValues;
        return nullptr;
    case PT_MV_UNICODE:
        count = value.Value.MVszW.cValues;
        return nullptr;
    default:
        return new MailweirError(errGetMVCountError);
    }
}

vestrel::BaseError* getMVStringProp(const SPropValue& value, ULONG index, std::u16string& out) {
    ULONG count = 0;
    if (vestrel::BaseError* error = getMVCount(value, count)) {
        return error;
    }
    if (index >= count) {
        return new MailweirError(errGetMVPropErrorIndex);
    }
    switch (PROP_TYPE(value.ulPropTag)) {
    case PT_MV_STRING8:
        return ansiToWide(value.Value.MVszA.lppszA[index], out);
    case PT_MV_UNICODE:
        out = value.Value.MVszW.lppszW[index];
        return nullptr;
    default:
        return new MailweirError(errGetMVPropErrorType);
    }
}

std::u16string entryIdToHex(ULONG cb, const BYTE* bytes) {
    std::vector<char> text(2 * static_cast<std::size_t>(cb) + 1);
    HexFromBin(bytes, static_cast<int>(cb), text.data());
    return vestrel::fromNarrow(text.data(), vestrel::kEncodingAscii);
}

} // namespace orvane
