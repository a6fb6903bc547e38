#include <gtest/gtest.h>
#include <orvane/platform/http/HttpHeader.h>

namespace orvane::platform::http {
namespace {

using Kind = ContentLength::Kind;

std::string headerWith(const std::string& lines) {
    return "HTTP/1.1 200 OK\r\nServer: test\r\n" + lines + "\r\n";
}

TEST(HttpHeaderTest, ContentLengthIsPlainDigitsWithinTheCap) {
    constexpr std::size_t cap = 1000;
    struct Case {
        std::string lines;
        Kind kind;
        std::size_t value;
    };
    const Case cases[] = {
        {"Content-Length: 12\r\n", Kind::valid, 12},
        {"content-length:12\r\n", Kind::valid, 12},
        {"CONTENT-LENGTH: \t 7 \r\n", Kind::valid, 7},
        {"Content-Length: 0\r\n", Kind::valid, 0},
        {"Content-Length: 1000\r\n", Kind::valid, 1000},
        {"Content-Length: 0001000\r\n", Kind::valid, 1000},
        {"Content-Length: 1001\r\n", Kind::tooLarge, 0},
        {"Content-Length: 99999999999999999999999999999\r\n", Kind::tooLarge, 0},
        {"Content-Length: 12abc\r\n", Kind::invalid, 0},
        {"Content-Length: -1\r\n", Kind::invalid, 0},
        {"Content-Length: +5\r\n", Kind::invalid, 0},
        {"Content-Length: 0x10\r\n", Kind::invalid, 0},
        {"Content-Length: 1 2\r\n", Kind::invalid, 0},
        {"Content-Length:\r\n", Kind::invalid, 0},
        {"Content-Length: 5\r\nContent-Length: 5\r\n", Kind::valid, 5},
        {"Content-Length: 5\r\nContent-Length: 6\r\n", Kind::invalid, 0},
        {"X-Content-Length: 5\r\n", Kind::absent, 0},
        {"Content-Length: 9\n", Kind::valid, 9},
        {"", Kind::absent, 0},
    };
    for (const Case& c : cases) {
        const ContentLength found = findContentLength(headerWith(c.lines), cap);
        EXPECT_EQ(found.kind, c.kind) << c.lines;
        EXPECT_EQ(found.value, c.value) << c.lines;
    }
}

TEST(HttpHeaderTest, StatusLineIsNeverTakenForAField) {
    const std::string header = "Content-Length: 5\r\nServer: x\r\n\r\n";
    EXPECT_EQ(findContentLength(header, 100).kind, Kind::absent);
    EXPECT_EQ(findHeaderField(header, "server"), "x");
    const std::string bareLines = "HTTP/1.1 200 OK\nServer: y\nContent-Length: 3\n\n";
    EXPECT_EQ(findHeaderField(bareLines, "server"), "y");
    EXPECT_EQ(findContentLength(bareLines, 100).value, 3u);
}

} // namespace
} // namespace orvane::platform::http
