#include <gtest/gtest.h>
#include <orvane/rpc/ServerInfo.h>

namespace orvane {
namespace {

struct Env {
    xmlrpc_env env;
    Env() { xmlrpc_env_init(&env); }
    ~Env() { xmlrpc_env_clean(&env); }
};

TEST(ServerInfoTest, HttpUrlsSplitIntoHostPortAndPathWithQuery) {
    struct Case {
        const char* url;
        const char* host;
        std::uint16_t port;
        const char* path;
    };
    const Case cases[] = {
        {"http://127.0.0.1:15153/XMLRPC/RPC", "127.0.0.1", 15153, "/XMLRPC/RPC"},
        {"http://localhost:15153/XMLRPC/RPC?a=1&b=2", "localhost", 15153, "/XMLRPC/RPC?a=1&b=2"},
        {"HTTP://Server.example/", "Server.example", 80, "/"},
        {"http://host", "host", 80, "/"},
        {"http://host?q", "host", 80, "/?q"},
        {"http://host:8080/p#part", "host", 8080, "/p"},
        {"http://host/a%20b?c=%0D", "host", 80, "/a%20b?c=%0D"},
    };
    for (const Case& c : cases) {
        Env e;
        auto info = newServerInfo(&e.env, c.url);
        ASSERT_TRUE(info) << c.url;
        EXPECT_FALSE(e.env.fault_occurred);
        EXPECT_EQ(info->serverUrl, c.url);
        EXPECT_EQ(info->scheme, kSchemeHttp);
        EXPECT_EQ(info->host, c.host) << c.url;
        EXPECT_EQ(info->port, c.port) << c.url;
        EXPECT_EQ(info->path, c.path) << c.url;
        freeServerInfo(std::move(info));
    }
}

TEST(ServerInfoTest, UrlsThatDoNotSplitGiveAFault) {
    const std::string longHost(256, 'h');
    const std::string longPath = "/" + std::string(2047, 'p');
    const std::string longQuery = "/?" + std::string(2047, 'q');
    const std::string cases[] = {
        "",
        "127.0.0.1:15153/XMLRPC/RPC",
        "https://127.0.0.1/XMLRPC/RPC",
        "ftp://host/",
        "http://",
        "http:///path",
        "http://host:/",
        "http://host:0/",
        "http://host:65536/",
        "http://host:12a/",
        "http://user:secret@host/",
        "http://[::1]:15153/",
        "http://" + longHost + "/",
        "http://host" + longPath,
        "http://host" + longQuery,
        "http://host/a b",
        "http://host/a\r\nX-Injected: 1",
        "http://host/?a\tb",
    };
    for (const std::string& url : cases) {
        Env e;
        EXPECT_FALSE(newServerInfo(&e.env, url.c_str())) << url;
        EXPECT_TRUE(e.env.fault_occurred) << url;
        EXPECT_EQ(e.env.fault_code, XMLRPC_INTERNAL_ERROR) << url;
        EXPECT_STREQ(e.env.fault_string, "Couldn't parse server URL") << url;
    }
    Env e;
    EXPECT_FALSE(newServerInfo(&e.env, nullptr));
    EXPECT_EQ(e.env.fault_code, XMLRPC_INTERNAL_ERROR);
}

TEST(ServerInfoTest, LongestPartsThatFitAreAccepted) {
    Env e;
    const std::string url = "http://" + std::string(255, 'h') + "/" + std::string(2046, 'p') + "?" +
                            std::string(2046, 'q');
    const auto info = newServerInfo(&e.env, url.c_str());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->host.size(), 255u);
    EXPECT_EQ(info->path.size(), 2047u + 2047u);
}

} // namespace
} // namespace orvane
