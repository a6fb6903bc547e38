// Further legend parts fetched ahead of their reading: the reader gets the
// answer to each request it asks, whatever the answers' texts suggested.

#include "orvane/rpc/LegendPrefetch.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

std::string answerNaming(const std::string& next) {
    return "<methodResponse><params><param><value><struct><member><name>Messages</name>"
           "<value><array><data/></array></value></member><member><name>HasMoreData</name>"
           "<value><string>" +
           next + "</string></value></member></struct></value></param></params></methodResponse>";
}

TEST(LegendPrefetchTest, TheNextRequestIsReadOutOfTheAnswersText) {
    const struct {
        const char* body;
        std::optional<std::u16string> request;
    } cases[] = {
        {"<member><name>HasMoreData</name><value><string>p2:40</string></value></member>",
         u"p2:40"},
        {"<member><name>HasMoreData</name>\n  <value>p2</value></member>", u"p2"},
        {"<member><name>HasMoreData</name><value><string></string></value></member>", u""},
        {"<member><name>HasMoreData</name><value><string/></value></member>", u""},
        // A noun's member of the same name comes before the legend's own.
        {"<name>HasMoreData</name><value><string>noun's</string></value>"
         "<name>HasMoreData</name><value><string>p3</string></value>",
         u"p3"},
        // Escaped text, another type, no member, a cut answer: not guessed.
        {"<name>HasMoreData</name><value><string>a&amp;b</string></value>", std::nullopt},
        {"<name>HasMoreData</name><value><boolean>0</boolean></value>", std::nullopt},
        {"<name>Messages</name><value><string>p2</string></value>", std::nullopt},
        {"<name>HasMoreData</name><value><string>p2", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LegendPrefetch::nextRequestIn(c.body), c.request) << c.body;
    }
}

std::string textOf(const XmlRpcValue& value) {
    XmlRpcEnv env;
    std::size_t length = 0;
    const char* text = nullptr;
    xmlrpc_read_string_lp(env.get(), value.get(), &length, &text);
    std::string copy(text != nullptr ? text : "", length);
    std::free(const_cast<char*>(text));
    return copy;
}

// A scripted server: each request's answer names the next request; some
// calls fail.
struct Script {
    std::map<std::u16string, std::string> answers;
    std::vector<std::u16string> failing;
    std::mutex mutex;
    std::vector<std::u16string> asked;

    bool fetch(const std::u16string& request, std::string& body) {
        std::lock_guard lock(mutex);
        asked.push_back(request);
        if (std::find(failing.begin(), failing.end(), request) != failing.end()) {
            return false;
        }
        body = answers.at(request);
        return true;
    }
    std::vector<std::u16string> calls() {
        std::lock_guard lock(mutex);
        return asked;
    }
};

TEST(LegendPrefetchTest, TheReaderGetsTheAnswerToEachRequestItAsks) {
    const struct {
        const char* name;
        // What each answer's text names next.
        std::map<std::u16string, std::string> answers;
        std::vector<std::u16string> failing;
        // The requests the reader asks (as its own reading of the answers
        // finds them), and whether each comes fetched.
        std::vector<std::pair<std::u16string, bool>> reads;
    } cases[] = {
        {"guessed right",
         {{u"a", answerNaming("b")}, {u"b", answerNaming("c")}, {u"c", answerNaming("")}},
         {},
         {{u"a", true}, {u"b", true}, {u"c", true}}},
        {"a text that names another request",
         {{u"a", answerNaming("x")},
          {u"x", answerNaming("y")},
          {u"y", answerNaming("")},
          {u"b", answerNaming("")}},
         {},
         {{u"a", true}, {u"b", true}}},
        {"a failed call, then the reader goes on",
         {{u"a", answerNaming("b")}, {u"b", answerNaming("c")}, {u"c", answerNaming("")}},
         {u"b"},
         {{u"a", true}, {u"b", false}, {u"c", true}}},
    };
    for (const auto& c : cases) {
        Script script;
        script.answers = c.answers;
        script.failing = c.failing;
        LegendPrefetch ahead([&script](const std::u16string& request,
                                       std::string& body) { return script.fetch(request, body); },
                             [](const std::string& body, XmlRpcValue& value) {
                                 XmlRpcEnv env;
                                 value = XmlRpcValue::adopt(
                                     xmlrpc_string_new_lp(env.get(), body.size(), body.data()));
                                 return !env.faultOccurred();
                             },
                             c.reads.front().first);
        for (const auto& [request, fetched] : c.reads) {
            const LegendPrefetch::Taken answer = ahead.take(request);
            ASSERT_EQ(answer.fetched, fetched) << c.name;
            if (fetched) {
                ASSERT_TRUE(answer.value.has_value()) << c.name;
                EXPECT_EQ(textOf(*answer.value), c.answers.at(request)) << c.name;
            }
        }
        const std::vector<std::u16string> calls = script.calls();
        // Every request read was asked for, in the reader's order.
        std::size_t from = 0;
        for (const auto& read : c.reads) {
            const auto at = std::find(calls.begin() + static_cast<std::ptrdiff_t>(from),
                                      calls.end(), read.first);
            ASSERT_NE(at, calls.end()) << c.name;
            from = static_cast<std::size_t>(at - calls.begin()) + 1;
        }
    }
}

} // namespace
} // namespace orvane
