#include "vestrel/NounUrl.h"

#include "vestrel/HexDigits.h"
#include "vestrel/TextEncoding.h"
#include "vestrel/WideText.h"

#include <array>
#include <string_view>

namespace vestrel {
namespace {

// Index = kind; entry 0 stands for "no prefix".
constexpr std::array<std::u16string_view, 12> kPrefixes = {
    u"",
    u"file://",
    u"mailto:",
    u"outlook:/",
    u"smtp:",
    u"outlook_file:/",
    u"OUTLOOKEXPRESS:/",
    u"entourage:/",
    u"entourage_file:/",
    u"entourage_contact:/",
    u"agent:",
    u"MsgStore://",
};

constexpr std::u16string_view kFilePrefix = kPrefixes[kUrlFile];
constexpr std::u16string_view kMessagePrefix = kPrefixes[kUrlOutlook];
constexpr std::u16string_view kAttachmentPrefix = kPrefixes[kUrlOutlookFile];
constexpr std::u16string_view kSmtpPrefix = kPrefixes[kUrlSmtp];
constexpr std::u16string_view kAgentPrefix = kPrefixes[kUrlAgent];
constexpr char16_t kAttachmentSeparator = u'?';

constexpr std::string_view kUnreservedMarks = "!'()*-./:@\\_~";

bool isAsciiAlphanumeric(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isUnreserved(char c) {
    return isAsciiAlphanumeric(c) || kUnreservedMarks.find(c) != std::string_view::npos;
}

// The escaped byte at position, or -1 when "%" does not start an escape
// that we undo. "%00" stays literal so that no NUL enters the text.
int escapedByte(std::string_view bytes, std::size_t position) {
    if (bytes.size() - position < 3) {
        return -1;
    }
    const int high = hexDigitValue(bytes[position + 1]);
    const int low = hexDigitValue(bytes[position + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
        return -1;
    }
    return high * 16 + low;
}

char16_t rotate13(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return static_cast<char16_t>(u'a' + (c - u'a' + 13) % 26);
    }
    if (c >= u'A' && c <= u'Z') {
        return static_cast<char16_t>(u'A' + (c - u'A' + 13) % 26);
    }
    return c;
}

} // namespace

UrlKind urlKind(std::u16string_view url) {
    for (UrlKind kind = kUrlFile; kind <= kUrlMsgStore; ++kind) {
        if (url.starts_with(kPrefixes[kind])) {
            return kind;
        }
    }
    return kUrlNone;
}

UrlFamily urlFamily(UrlKind kind) {
    switch (kind) {
    case kUrlOutlook:
    case kUrlOutlookExpress:
    case kUrlEntourage:
        return kFamilyMessage;
    case kUrlFile:
    case kUrlOutlookFile:
    case kUrlEntourageFile:
        return kFamilyFile;
    case kUrlMailto:
    case kUrlSmtp:
    case kUrlEntourageContact:
        return kFamilyPerson;
    default:
        return kFamilyNone;
    }
}

UrlFamily urlFamilyOf(std::u16string_view url) {
    return urlFamily(urlKind(url));
}

namespace {

std::u16string escapeBytes(std::string_view bytes) {
    std::u16string escaped;
    for (const char byte : bytes) {
        if (isUnreserved(byte)) {
            escaped.push_back(static_cast<char16_t>(byte));
            continue;
        }
        const auto value = static_cast<unsigned char>(byte);
        escaped.push_back(u'%');
        escaped.push_back(static_cast<char16_t>(kHexDigitsUpper[value >> 4]));
        escaped.push_back(static_cast<char16_t>(kHexDigitsUpper[value & 0x0F]));
    }
    return escaped;
}

} // namespace

std::u16string urlEscape(std::u16string_view text) {
    return escapeBytes(toNarrow(text, kEncodingUtf8));
}

std::u16string urlUnescape(std::u16string_view text) {
    const std::string bytes = toNarrow(text, kEncodingUtf8);
    std::string unescaped;
    unescaped.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int value = bytes[i] == '%' ? escapedByte(bytes, i) : -1;
        if (value < 0) {
            unescaped.push_back(bytes[i]);
            continue;
        }
        unescaped.push_back(static_cast<char>(value));
        i += 2;
    }
    return fromNarrow(unescaped, kEncodingUtf8);
}

std::u16string makeMessageUrl(std::u16string_view messageId) {
    return std::u16string(kMessagePrefix) + urlEscape(messageId);
}

std::u16string makeAttachmentUrl(std::u16string_view messageId, std::u16string_view attachmentId) {
    return std::u16string(kAttachmentPrefix) + urlEscape(messageId) + kAttachmentSeparator +
           urlEscape(attachmentId);
}

std::u16string makeSmtpUrl(std::u16string_view address) {
    return std::u16string(kSmtpPrefix) + urlEscape(toLowerCopy(address));
}

std::u16string makeAgentUrl(std::u16string_view agentName) {
    return std::u16string(kAgentPrefix) + std::u16string(agentName);
}

std::u16string makeFileUrl(std::u16string_view path) {
    std::u16string url = std::u16string(kFilePrefix) + escapeBytes(pathBytes(path));
    rot13FileUrl(url);
    return url;
}

std::optional<std::string> parseFileUrl(std::u16string_view url) {
    if (urlKind(url) != kUrlFile) {
        return std::nullopt;
    }
    std::u16string plain(url);
    rot13FileUrl(plain);
    return fileUrlPath(pathBytes(plain));
}

std::optional<std::string> fileUrlPath(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (!url.starts_with(scheme)) {
        return std::nullopt;
    }
    url.remove_prefix(scheme.size());
    if (!url.starts_with('/')) {
        return std::nullopt; // another host
    }
    std::string path;
    path.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') {
            path.push_back(url[i]);
            continue;
        }
        const int value = escapedByte(url, i);
        if (value < 0) {
            if (url.substr(i, 3) == "%00") {
                return std::nullopt;
            }
            path.push_back(url[i]);
            continue;
        }
        path.push_back(static_cast<char>(value));
        i += 2;
    }
    return path;
}

void rot13FileUrl(std::u16string& url) {
    for (std::size_t i = kFilePrefix.size(); i < url.size(); ++i) {
        url[i] = rotate13(url[i]);
    }
}

bool parseMessageUrl(std::u16string_view url, std::u16string& messageId) {
    if (urlKind(url) != kUrlOutlook) {
        return false;
    }
    messageId = urlUnescape(url.substr(kMessagePrefix.size()));
    return true;
}

bool parseAttachmentUrl(std::u16string_view url, std::u16string& messageId,
                        std::u16string& attachmentId) {
    if (urlKind(url) != kUrlOutlookFile) {
        return false;
    }
    const std::u16string_view rest = url.substr(kAttachmentPrefix.size());
    const std::size_t separator = rest.find(kAttachmentSeparator);
    if (separator == std::u16string_view::npos) {
        return false;
    }
    messageId = urlUnescape(rest.substr(0, separator));
    attachmentId = urlUnescape(rest.substr(separator + 1));
    return true;
}

bool parseSmtpUrl(std::u16string_view url, std::u16string& address) {
    if (urlKind(url) != kUrlSmtp) {
        return false;
    }
    address = urlUnescape(url.substr(kSmtpPrefix.size()));
    return true;
}

} // namespace vestrel
