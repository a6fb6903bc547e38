// The legend fetch asks for the next part while the processor has the one
// before: a part asked for ahead that fails, and a processor that fails
// while that call is still out, against a server that answers as told.

#include "CannedRpcServer.h"
#include "RecordingProcessor.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/Eventually.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace orvane {
namespace {

using testing::CannedRpcServer;
using vestrel::BaseError;
using vestrel::Ref;

using Calls = std::vector<std::string>;
using Ids = std::vector<std::u16string>;

std::string m(const std::string& name, const std::string& value) {
    return CannedRpcServer::member(name, value);
}
std::string str(const std::string& text) {
    return "<string>" + text + "</string>";
}

// A part of one related file, handing out the request text more.
std::string legendPart(const std::string& file, const std::string& more) {
    const std::string type = m("Type", str("com.vestrel.orvane.nouns.FileInstance"));
    const std::string empty = "<array><data></data></array>";
    const std::string zero = "<double>0</double>";
    return CannedRpcServer::success(CannedRpcServer::strct(
        m("ActiveNoun", CannedRpcServer::strct(type + m("URL", str("file:///a")))) +
        m("Messages", empty) +
        m("Files", "<array><data><value>" +
                       CannedRpcServer::strct(type + m("URL", str("file:///" + file))) +
                       "</value></data></array>") +
        m("People", empty) + m("MessageSignalBar", zero) + m("FileSignalBar", zero) +
        m("PeopleSignalBar", zero) + m("HasMoreData", str(more))));
}

// The id of the error and of each of its causes, outermost first.
Ids chain(const BaseError* error) {
    Ids ids;
    for (; error != nullptr; error = error->getPreviousError()) {
        ids.push_back(error->getId());
    }
    return ids;
}

class LegendReadAheadTest : public ::testing::Test {
protected:
    // A proxy attached to a server that first answers the attach's echo.
    void serve(std::vector<std::string> answers) {
        answers.insert(answers.begin(), CannedRpcServer::echoAnswer());
        server = std::make_unique<CannedRpcServer>(std::move(answers));
        ASSERT_EQ(proxy->attachToInterface(server->url().c_str()), nullptr);
    }
    // The method and text of each request after the attach's echo.
    Calls legendRequests() {
        Calls calls;
        const std::vector<std::string> requests = server->requests();
        for (std::size_t i = 1; i < requests.size(); ++i) {
            const std::string& body = requests[i];
            const auto name = body.find("<methodName>") + 12;
            std::string call = body.substr(name, body.find("</methodName>") - name);
            const auto text = body.find("<string>");
            if (text != std::string::npos) {
                call += " " + body.substr(text + 8, body.find("</string>") - text - 8);
            }
            calls.push_back(call);
        }
        return calls;
    }

    vestrel::ReleasePool pool;
    Ref<VovavAroziRPCProxy> proxy = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    std::unique_ptr<CannedRpcServer> server;
};

TEST_F(LegendReadAheadTest, APartAskedForAheadFailsTheFetchAsOneAfterTheOtherWould) {
    struct Case {
        const char* name;
        std::string answer;
        std::u16string cause;
    };
    const Case cases[] = {
        {"a server fault",
         CannedRpcServer::fault(CannedRpcServer::strct(m("package", str("p")) + m("id", str("e")))),
         u"e"},
        {"no legend", CannedRpcServer::success(str("x")), u"errBadTypeFound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve({legendPart("0", "a"), legendPart("1", "b"), c.answer, legendPart("3", "")});
        testing::RecordingProcessor processor;
        EXPECT_EQ(chain(proxy->getFullLegendData(&processor)),
                  (Ids{u"errGetFullLegendData", u"errMoreLegendData", c.cause}));
        EXPECT_EQ(processor.calls,
                  (Calls{"first active=file:///a m=0 f=1 p=0 more=a",
                         "more active=file:///a m=0 f=1 p=0 more=b", "done errMoreLegendData"}));
        EXPECT_EQ(legendRequests(), (Calls{"VovavAroziRPCInterface.getFullLegendData",
                                           "VovavAroziRPCInterface.getMoreLegendData a",
                                           "VovavAroziRPCInterface.getMoreLegendData b"}));
        pool.drain();
    }
}

// Fails the first part once the server has the call for the next one.
class FailingProcessor : public testing::RecordingProcessor {
public:
    BaseError* processLegendData(bool& stop, LegendData& data) override {
        RecordingProcessor::processLegendData(stop, data);
        aheadAsked();
        failed = true;
        return new vestrel::LocalizedError(u"orvane.test", u"errProcessor");
    }

    std::function<void()> aheadAsked;
    std::atomic<bool> failed{false};
};

TEST_F(LegendReadAheadTest, AProcessorThatFailsWhileTheNextPartIsOutEndsTheFetchOnceThatCallEnds) {
    serve({legendPart("0", "a"), CannedRpcServer::kNoAnswer});
    FailingProcessor processor;
    processor.aheadAsked = [this] {
        EXPECT_TRUE(
            vestrel::testing::eventually([this] { return server->requests().size() == 3; }));
    };
    auto fetch = std::async(std::launch::async, [this, &processor] {
        vestrel::ReleasePool fetchPool;
        return chain(proxy->getFullLegendData(&processor));
    });
    ASSERT_TRUE(vestrel::testing::eventually([&] { return processor.failed.load(); }));
    EXPECT_EQ(fetch.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the fetch waits for the call it made ahead";
    // The call still out ends with its connection; its failure is dropped.
    server.reset();
    EXPECT_EQ(fetch.get(), (Ids{u"errGetFullLegendData", u"errProcessor"}));
    EXPECT_EQ(processor.calls,
              (Calls{"first active=file:///a m=0 f=1 p=0 more=a", "done errProcessor"}));
    EXPECT_EQ(proxy->referenceCount(), 1) << "nothing of the fetch holds the proxy";
}

} // namespace
} // namespace orvane
