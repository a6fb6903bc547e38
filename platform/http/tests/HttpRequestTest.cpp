#include <gtest/gtest.h>
#include <orvane/platform/http/HttpRequest.h>

namespace orvane::platform::http {
namespace {

HttpRequest xmlPost() {
    HttpRequest request;
    request.method = "POST";
    request.host = "127.0.0.1";
    request.port = 15153;
    request.target = "/XMLRPC/RPC?session=1";
    request.userAgent = "XMLRPClib";
    request.contentType = "text/xml";
    request.body = "<methodCall/>";
    return request;
}

TEST(HttpRequestTest, PostCarriesExactlyTheAgreedHeadersInOrder) {
    EXPECT_EQ(xmlPost().bytes(), "POST /XMLRPC/RPC?session=1 HTTP/1.1\r\n"
                                 "Host: 127.0.0.1:15153\r\n"
                                 "User-Agent: XMLRPClib\r\n"
                                 "Content-Type: text/xml\r\n"
                                 "Content-Length: 13\r\n"
                                 "Connection: close\r\n"
                                 "\r\n"
                                 "<methodCall/>");
}

TEST(HttpRequestTest, AKeptConnectionIsNotAskedToClose) {
    HttpRequest request;
    request.method = "POST";
    request.host = "127.0.0.1";
    request.port = 15000;
    request.target = "/";
    request.keepConnection = true;
    EXPECT_EQ(*request.bytes(), "POST / HTTP/1.1\r\nHost: 127.0.0.1:15000\r\n"
                                "Content-Length: 0\r\n\r\n");
}

TEST(HttpRequestTest, EmptyPostStillAnnouncesItsLength) {
    HttpRequest request = xmlPost();
    request.body.clear();
    const auto bytes = request.bytes();
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("\r\nContent-Length: 0\r\n"), std::string::npos);
}

TEST(HttpRequestTest, PlainGetOnPort80HasNoBodyHeadersAndNoPortInHost) {
    HttpRequest request;
    request.host = "example.test";
    request.target = "/outlook/servlet/outlook/troll";
    EXPECT_EQ(request.bytes(), "GET /outlook/servlet/outlook/troll HTTP/1.1\r\n"
                               "Host: example.test\r\n"
                               "Connection: close\r\n"
                               "\r\n");
}

TEST(HttpRequestTest, FieldsThatWouldReshapeTheRequestAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(HttpRequest&);
    };
    const Case cases[] = {
        {"line break in target", [](HttpRequest& r) { r.target = "/a\r\nX-Evil: 1"; }},
        {"blank in target", [](HttpRequest& r) { r.target = "/a HTTP/1.0"; }},
        {"target without slash", [](HttpRequest& r) { r.target = "a"; }},
        {"empty target", [](HttpRequest& r) { r.target.clear(); }},
        {"blank in host", [](HttpRequest& r) { r.host = "a b"; }},
        {"empty host", [](HttpRequest& r) { r.host.clear(); }},
        {"line feed in user agent", [](HttpRequest& r) { r.userAgent = "x\nY: z"; }},
        {"NUL in content type", [](HttpRequest& r) { r.contentType = std::string("a\0b", 3); }},
        {"blank in method", [](HttpRequest& r) { r.method = "PO ST"; }},
    };
    for (const Case& c : cases) {
        HttpRequest request = xmlPost();
        c.spoil(request);
        EXPECT_FALSE(request.bytes()) << c.name;
    }
}

} // namespace
} // namespace orvane::platform::http
