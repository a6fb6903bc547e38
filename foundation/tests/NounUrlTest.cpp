#include "vestrel/NounUrl.h"

#include "TextTestSupport.h"
#include "vestrel/TextEncoding.h"

#include <gtest/gtest.h>
#include <optional>

namespace vestrel {
namespace {

TEST(NounUrl, KindIsDecidedByTheCaseSensitivePrefix) {
    const struct {
        const char16_t* url;
        UrlKind kind;
        UrlFamily family;
    } cases[] = {
        {u"", kUrlNone, kFamilyNone},
        {u"http://example.org/", kUrlNone, kFamilyNone},
        {u"file:///home/a.txt", kUrlFile, kFamilyFile},
        {u"mailto:a@b.org", kUrlMailto, kFamilyPerson},
        {u"outlook:/00AB", kUrlOutlook, kFamilyMessage},
        {u"smtp:a@b.org", kUrlSmtp, kFamilyPerson},
        {u"outlook_file:/00AB?1", kUrlOutlookFile, kFamilyFile},
        {u"OUTLOOKEXPRESS:/x", kUrlOutlookExpress, kFamilyMessage},
        {u"outlookexpress:/x", kUrlNone, kFamilyNone},
        {u"entourage:/x", kUrlEntourage, kFamilyMessage},
        {u"entourage_file:/x", kUrlEntourageFile, kFamilyFile},
        {u"entourage_contact:/x", kUrlEntourageContact, kFamilyPerson},
        {u"agent:Mail", kUrlAgent, kFamilyNone},
        {u"MsgStore://x", kUrlMsgStore, kFamilyNone},
        {u"msgstore://x", kUrlNone, kFamilyNone},
        {u"x-smtp:a@b.org", kUrlNone, kFamilyNone},
        {u"SMTP:a@b.org", kUrlNone, kFamilyNone},
        {u"outlook:", kUrlNone, kFamilyNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.url)));
        EXPECT_EQ(urlKind(c.url), c.kind);
        EXPECT_EQ(urlFamilyOf(c.url), c.family);
    }
    for (const UrlKind unknown : {-1, 12, 1000}) {
        EXPECT_EQ(urlFamily(unknown), kFamilyNone);
    }
}

TEST(NounUrl, EscapeKeepsUnreservedAsciiAndEscapesEveryOtherByte) {
    const struct {
        std::u16string text;
        std::u16string escaped;
    } cases[] = {
        {u"AZaz09!'()*-./:@\\_~", u"AZaz09!'()*-./:@\\_~"},
        {u"\u00E9", u"%C3%A9"},
        {u"a b%c?d#e+f", u"a%20b%25c%3Fd%23e%2Bf"},
        {u"\U0001F600", u"%F0%9F%98%80"},
        {std::u16string(1, u'\0'), u"%00"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::hexUnits(c.text));
        EXPECT_EQ(urlEscape(c.text), c.escaped);
        EXPECT_EQ(testing::hexUnits(urlUnescape(c.escaped)),
                  testing::hexUnits(c.text == std::u16string(1, u'\0') ? u"%00" : c.text));
    }
}

TEST(NounUrl, UnescapeUndoesOnlyPercentAndTwoHexDigits) {
    const struct {
        const char16_t* escaped;
        std::u16string text;
    } cases[] = {
        {u"%c3%a9", u"\u00E9"}, {u"%C3%a9", u"\u00E9"}, {u"abc%4", u"abc%4"},
        {u"abc%", u"abc%"},     {u"%%41", u"%A"},       {u"%G1", u"%G1"},
        {u"%1G", u"%1G"},       {u"% 41", u"% 41"},     {u"%00", u"%00"},
        {u"a%2541", u"a%41"},   {u"%FF", u"\uFFFD"},    {u"\u00E9%20", u"\u00E9 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.escaped)));
        EXPECT_EQ(testing::hexUnits(urlUnescape(c.escaped)), testing::hexUnits(c.text));
    }
}

TEST(NounUrl, MessageAndAttachmentUrlsRoundTrip) {
    EXPECT_EQ(makeMessageUrl(u"00AB12EF"), u"outlook:/00AB12EF");
    std::u16string id;
    EXPECT_TRUE(parseMessageUrl(u"outlook:/00AB%3F", id));
    EXPECT_EQ(id, u"00AB?");

    const std::u16string url = makeAttachmentUrl(u"00AB?x", u"att 1");
    EXPECT_EQ(url, u"outlook_file:/00AB%3Fx?att%201");
    std::u16string messageId;
    std::u16string attachmentId;
    EXPECT_TRUE(parseAttachmentUrl(url, messageId, attachmentId));
    EXPECT_EQ(messageId, u"00AB?x");
    EXPECT_EQ(attachmentId, u"att 1");
    EXPECT_TRUE(parseAttachmentUrl(u"outlook_file:/a?b?c", messageId, attachmentId));
    EXPECT_EQ(messageId, u"a");
    EXPECT_EQ(attachmentId, u"b?c");
}

TEST(NounUrl, SmtpUrlIsLowerCasedOnceAndEscaped) {
    const std::u16string url = makeSmtpUrl(u"John Doe@Example.ORG");
    EXPECT_EQ(url, u"smtp:john%20doe@example.org");
    std::u16string address;
    EXPECT_TRUE(parseSmtpUrl(url, address));
    EXPECT_EQ(address, u"john doe@example.org");
    EXPECT_TRUE(parseSmtpUrl(u"smtp:A%42", address));
    EXPECT_EQ(address, u"AB") << "parsing does not lower-case again";
}

TEST(NounUrl, ParsersRejectOtherKindsAndLeaveTheOutTextsAlone) {
    const struct {
        const char16_t* url;
        bool message;
        bool attachment;
        bool smtp;
    } cases[] = {
        {u"smtp:a@b.org", false, false, true},        {u"outlook:/00AB", true, false, false},
        {u"outlook_file:/00AB", false, false, false}, {u"outlook_file:/00AB?1", false, true, false},
        {u"mailto:a@b.org", false, false, false},     {u"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.url)));
        std::u16string first = u"untouched";
        std::u16string second = u"untouched";
        EXPECT_EQ(parseMessageUrl(c.url, first), c.message);
        if (!c.message) {
            EXPECT_EQ(first, u"untouched");
        }
        first = u"untouched";
        EXPECT_EQ(parseAttachmentUrl(c.url, first, second), c.attachment);
        if (!c.attachment) {
            EXPECT_EQ(first, u"untouched");
            EXPECT_EQ(second, u"untouched");
        }
        first = u"untouched";
        EXPECT_EQ(parseSmtpUrl(c.url, first), c.smtp);
        if (!c.smtp) {
            EXPECT_EQ(first, u"untouched");
        }
    }
}

TEST(NounUrl, AgentAndFileUrls) {
    EXPECT_EQ(makeAgentUrl(u"Mail Agent?"), u"agent:Mail Agent?");
    const struct {
        const char16_t* path;
        const char16_t* url;
    } cases[] = {
        {u"C:\\abc", u"file://P:\\nop"},
        {u"/home/Zed/\u00E9 x.txt", u"file:///ubzr/Mrq/%P3%N9%20k.gkg"},
        {u"", u"file://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.path)));
        EXPECT_EQ(makeFileUrl(c.path), c.url);
    }
    std::u16string url = u"file://Nop%R9";
    rot13FileUrl(url);
    EXPECT_EQ(url, u"file://Abc%E9") << "rotating twice gives the text back";
}

// File names are bytes: names that are not UTF-8 keep their own URL, and
// the URL maps back to the exact bytes; UTF-8 names get the URL they always
// had.
TEST(NounUrl, FileUrlsKeepAPathsExactBytes) {
    const struct {
        std::string path;
        const char16_t* url;
    } cases[] = {
        {"/home/ann/bad\xFF"
         "2.txt",
         u"file:///ubzr/naa/onq%SS2.gkg"},
        {"/home/ann/bad\xFE"
         "2.txt",
         u"file:///ubzr/naa/onq%SR2.gkg"},
        {"/a/\xC3\xA9", u"file:///n/%P3%N9"},        // UTF-8: as before
        {"/a/\xC3", u"file:///n/%P3"},               // a sequence cut short
        {"/a/\xED\xA0\x80", u"file:///n/%RQ%N0%80"}, // an encoded surrogate
        {"/a/\xEF\xBF\xBD", u"file:///n/%RS%OS%OQ"}, // U+FFFD itself
        {"/a/\xF0\x9F\x98\x80\x80", u"file:///n/%S0%9S%98%80%80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::hexBytes(c.path));
        const std::u16string text = pathText(c.path);
        EXPECT_EQ(pathBytes(text), c.path);
        EXPECT_EQ(makeFileUrl(text), c.url);
        EXPECT_EQ(parseFileUrl(c.url), c.path);
    }
    EXPECT_EQ(pathText("/a/\xC3\xA9"), fromNarrow("/a/\xC3\xA9", kEncodingUtf8));
    EXPECT_EQ(pathDisplayText(pathText("bad\xFF"
                                       "2.txt")),
              u"bad\uFFFD2.txt");
    EXPECT_EQ(pathDisplayText(u"\U0001F600"), u"\U0001F600");
}

TEST(NounUrl, FileUrlPathUndoesEscapesToRawBytes) {
    const struct {
        const char* url;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///docs/a%20b.pdf", "/docs/a b.pdf"},
        {"file:///docs/%e9t%C3%A9", "/docs/\xE9t\xC3\xA9"},
        {"file:///docs/100%", "/docs/100%"},
        {"file:///docs/%zz", "/docs/%zz"},
        {"file:///docs/a%2Fb", "/docs/a/b"},
        {"file:///docs/a%00b", std::nullopt},
        {"file://host/docs/a", std::nullopt},
        {"file:docs", std::nullopt},
        {"http:///docs/a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(fileUrlPath(c.url), c.path);
    }
    EXPECT_EQ(parseFileUrl(u"outlook:/00AB"), std::nullopt);
}

} // namespace
} // namespace vestrel
