#include "StatusLine.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(StatusLineTest, CodeAndTextComeFromTheFirstLineOnly) {
    const std::string longReason(200, 'x');
    struct Case {
        std::string headers;
        bool result;
        int code;         // -1: left as it was
        std::string text; // "?": left as it was
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nServer: a\r\n\r\n", true, 200, "200 OK"},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n", true, 500, "500 Internal Server Error"},
        {"HTTP/1.0 404 Not Found\r\n\r\n", true, 404, "404 Not Found"},
        // A reason phrase may be missing; the code still counts.
        {"HTTP/1.1 200\r\n\r\n", true, 200, "200"},
        {"HTTP/1.1 abc def\r\n\r\n", true, 0, "abc def"},
        {"HTTP/1.1 12345678901 Huge\r\n\r\n", true, 0, "12345678901 Huge"},
        // No blank in the status line: the blank in the next line is no
        // status, so nothing is set.
        {"HTTP/1.1\r\nContent-Length: 3\r\n\r\n", false, -1, "?"},
        {"", false, -1, "?"},
        {"HTTP/1.1 404 " + longReason + "\r\n\r\n", false, 404,
         ("404 " + longReason).substr(0, 128)},
        {"HTTP/1.1 200 OK", false, 200, "200 OK"},
        {"HTTP/1.1 404 Not Found\nServer: a\n\n", true, 404, "404 Not Found"},
    };
    for (const Case& c : cases) {
        int code = -1;
        std::string text = "?";
        EXPECT_EQ(parseStatusLine(c.headers.data(), c.headers.size(), text, code), c.result)
            << c.headers;
        EXPECT_EQ(code, c.code) << c.headers;
        EXPECT_EQ(text, c.text) << c.headers;
    }
}

TEST(StatusLineTest, NeverReadsPastTheGivenLength) {
    const std::string headers = "HTTP/1.1 200 OK\r\n\r\n";
    int code = -1;
    std::string text;
    EXPECT_FALSE(parseStatusLine(headers.data(), 12, text, code));
    EXPECT_EQ(code, -1);
}

} // namespace
} // namespace orvane
