#pragma once

// Noun URLs: the scheme prefix that tells what a noun stands for, the URL
// forms built on the native side, and the percent-escaping inside them.

#include <optional>
#include <string>
#include <string_view>

namespace vestrel {

// Decided by the URL's case-sensitive prefix.
using UrlKind = int;
inline constexpr UrlKind kUrlNone = 0;
inline constexpr UrlKind kUrlFile = 1;             // "file://"
inline constexpr UrlKind kUrlMailto = 2;           // "mailto:"
inline constexpr UrlKind kUrlOutlook = 3;          // "outlook:/"
inline constexpr UrlKind kUrlSmtp = 4;             // "smtp:"
inline constexpr UrlKind kUrlOutlookFile = 5;      // "outlook_file:/"
inline constexpr UrlKind kUrlOutlookExpress = 6;   // "OUTLOOKEXPRESS:/"
inline constexpr UrlKind kUrlEntourage = 7;        // "entourage:/"
inline constexpr UrlKind kUrlEntourageFile = 8;    // "entourage_file:/"
inline constexpr UrlKind kUrlEntourageContact = 9; // "entourage_contact:/"
inline constexpr UrlKind kUrlAgent = 10;           // "agent:"
inline constexpr UrlKind kUrlMsgStore = 11;        // "MsgStore://"

using UrlFamily = int;
inline constexpr UrlFamily kFamilyNone = 0;
inline constexpr UrlFamily kFamilyMessage = 1;
inline constexpr UrlFamily kFamilyFile = 2;
inline constexpr UrlFamily kFamilyPerson = 3;

UrlKind urlKind(std::u16string_view url);
UrlFamily urlFamily(UrlKind kind);
UrlFamily urlFamilyOf(std::u16string_view url);

// The UTF-8 bytes of the text; letters, digits and !'()*-./:@\_~ stay, every
// other byte becomes "%" and two upper-case hexadecimal digits.
std::u16string urlEscape(std::u16string_view text);
// Undoes "%" followed by two hexadecimal digits (either case); anything else,
// "%00" included, stays as it is.
std::u16string urlUnescape(std::u16string_view text);

std::u16string makeMessageUrl(std::u16string_view messageId);
std::u16string makeAttachmentUrl(std::u16string_view messageId, std::u16string_view attachmentId);
// The address is lower-cased before it is escaped.
std::u16string makeSmtpUrl(std::u16string_view address);
std::u16string makeAgentUrl(std::u16string_view agentName);
// The escaped path with every ASCII letter after "file://" rotated by 13.
// The path is a path text (pathText): a byte that is not UTF-8 is escaped
// as itself, so each file has its own URL.
std::u16string makeFileUrl(std::u16string_view path);
void rot13FileUrl(std::u16string& url);
// The exact bytes of the path a file noun's URL (makeFileUrl's form) names;
// nothing for another kind of URL or one that names no local path.
std::optional<std::string> parseFileUrl(std::u16string_view url);
// The local path of a plain "file:///..." URL with its %XX escapes undone
// to raw bytes; nothing for another scheme or host, or when an escape
// stands for a NUL, which no path holds.
std::optional<std::string> fileUrlPath(std::string_view url);

// Each returns false, leaving the out-texts untouched, unless the URL is of
// its kind.
bool parseMessageUrl(std::u16string_view url, std::u16string& messageId);
bool parseAttachmentUrl(std::u16string_view url, std::u16string& messageId,
                        std::u16string& attachmentId);
bool parseSmtpUrl(std::u16string_view url, std::u16string& address);

} // namespace vestrel
