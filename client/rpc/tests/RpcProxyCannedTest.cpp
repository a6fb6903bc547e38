// Answers the stand-in never gives (odd fault structs, wrong echoes, broken
// legends), served by a canned server.

#include "CannedRpcServer.h"
#include "CountingCatcher.h"
#include "RecordingProcessor.h"
#include "ServerTestSupport.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/Project.h"
#include "orvane/model/RpcError.h"
#include "orvane/model/VovavAroziSignalCatcher.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "orvane/server/EmailAgent.h"
#include "vestrel/ReleasePool.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace orvane {
namespace {

using testing::CannedRpcServer;
using testing::makeNoun;
using testing::parameter;
using vestrel::BaseError;
using vestrel::Ref;

std::string str(const std::string& text) {
    return "<string>" + text + "</string>";
}

std::string m(const std::string& name, const std::string& value) {
    return CannedRpcServer::member(name, value);
}

std::string faultStruct(const std::string& extra) {
    return CannedRpcServer::strct(m("package", str("p")) + m("id", str("e")) + extra);
}

class CannedProxyTest : public ::testing::Test {
protected:
    // A proxy attached to a server that first answers the attach's echo.
    void serve(std::vector<std::string> answers) {
        answers.insert(answers.begin(), CannedRpcServer::echoAnswer());
        server = std::make_unique<CannedRpcServer>(std::move(answers));
        ASSERT_EQ(proxy->attachToInterface(server->url().c_str()), nullptr);
    }
    // serve with the answer of each case, in order.
    template <class Cases> void serveAnswersOf(const Cases& cases) {
        std::vector<std::string> answers;
        for (const auto& c : cases) {
            answers.push_back(c.answer);
        }
        serve(answers);
    }
    std::string lastRequest() { return server->requests().back(); }

    vestrel::ReleasePool pool;
    Ref<VovavAroziRPCProxy> proxy = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    std::unique_ptr<CannedRpcServer> server;
};

TEST_F(CannedProxyTest, AWrongEchoMeansNotAliveWithoutAnError) {
    const std::string wrong =
        "<array><data><value>" +
        CannedRpcServer::strct(m("testInt", "<i4>7</i4>") + m("testBool", "<boolean>0</boolean>")) +
        "</value></data></array>";
    server = std::make_unique<CannedRpcServer>(std::vector<std::string>{wrong});
    // Attaching without a catcher only needs the echo to answer.
    ASSERT_EQ(proxy->attachToInterface(server->url().c_str()), nullptr);
    bool alive = true;
    EXPECT_EQ(proxy->isAlive(alive), nullptr);
    EXPECT_FALSE(alive);
}

TEST_F(CannedProxyTest, AnUnreachableServerIsNotAliveAndSaysWhy) {
    serve({});
    server.reset();
    bool alive = true;
    BaseError* error = proxy->isAlive(alive);
    EXPECT_FALSE(alive);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errIsAlive");
    EXPECT_EQ(
        error->getCodeTrail(),
        u"com.vestrel.orvane.vovavarozirpcproxy:errIsAlive;"
        u"com.vestrel.orvane.vovavarozirpcproxy:errCallFailed;com.vestrel.orvane.xmlrpc:-500");

    proxy = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    error = proxy->attachToInterface("http://127.0.0.1:1/XMLRPC/RPC");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errAttachToInterface");
    EXPECT_EQ(error->getPreviousError()->getId(), u"errIsAlive");
    EXPECT_FALSE(proxy->isAttached());
}

TEST_F(CannedProxyTest, AnswerStructsAndFaults) {
    struct Case {
        const char* name;
        std::string answer;
        const char16_t* errorId = nullptr; // null: success
        std::function<void(BaseError*, xmlrpc_value*)> check = {};
    };
    const std::string s = CannedRpcServer::strct("");
    const std::vector<Case> cases = {
        {"success and fault: a success",
         CannedRpcServer::strct(m("success", str("ok")) + m("fault", faultStruct(""))), nullptr,
         [](BaseError*, xmlrpc_value* result) {
             EXPECT_EQ(xmlrpc_value_type(result), XMLRPC_TYPE_STRING);
         }},
        {"neither: the whole answer", CannedRpcServer::strct(m("other", "<i4>1</i4>")), nullptr,
         [](BaseError*, xmlrpc_value* result) {
             XmlRpcEnv env;
             EXPECT_EQ(xmlrpc_struct_has_key(env.get(), result, "other"), 1);
         }},
        {"fault without package",
         CannedRpcServer::fault(CannedRpcServer::strct(m("id", str("e")))), u"errInvalidError"},
        {"fault without id", CannedRpcServer::fault(CannedRpcServer::strct(m("package", str("p")))),
         u"errInvalidError"},
        {"package not a string",
         CannedRpcServer::fault(
             CannedRpcServer::strct(m("package", "<i4>3</i4>") + m("id", str("e")))),
         u"errBadTypeFound",
         [](BaseError* error, xmlrpc_value*) {
             EXPECT_EQ(parameter(error, u"type"), u"integer");
             EXPECT_EQ(parameter(error, u"expected"), u"string");
         }},
        {"no severity: 0", CannedRpcServer::fault(faultStruct(m("default_string", str("d")))),
         u"e",
         [](BaseError* error, xmlrpc_value*) {
             EXPECT_EQ(error->getPackage(), u"p");
             EXPECT_EQ(error->getSeverity(), 0);
             EXPECT_EQ(error->getDefaultText(), u"d");
         }},
        {"nested three deep",
         CannedRpcServer::fault(faultStruct(m(
             "previous_error",
             faultStruct(m("previous_error",
                           faultStruct(m("previous_error", faultStruct("")))))))),
         u"e",
         [](BaseError* error, xmlrpc_value*) {
             int depth = 0;
             for (BaseError* e = error->getPreviousError(); e; e = e->getPreviousError()) {
                 ++depth;
             }
             EXPECT_EQ(depth, 3);
         }},
        {"a :long parameter",
         CannedRpcServer::fault(faultStruct(
             m("severity", "<i4>2</i4>") +
             m("parameter_list", CannedRpcServer::strct(m("count:long", str("-42")) +
                                                        m("who", str("me")))))),
         u"e",
         [](BaseError* error, xmlrpc_value*) {
             EXPECT_EQ(error->getSeverity(), 2);
             const vestrel::PropertyValue& count = error->getParameters().findConst(u"count");
             EXPECT_EQ(count.getKind(), vestrel::PropertyValue::kInt64);
             EXPECT_EQ(count.getInt64(), -42);
             EXPECT_EQ(parameter(error, u"who"), u"me");
         }},
    };
    serveAnswersOf(cases);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlRpcValue result;
        BaseError* error = proxy->callMethod("Any.method", nullptr, result);
        if (c.errorId == nullptr) {
            ASSERT_EQ(error, nullptr);
            ASSERT_TRUE(result);
        } else {
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->getId(), c.errorId);
            EXPECT_FALSE(result);
        }
        if (c.check) {
            c.check(error, result.get());
        }
    }
}

TEST_F(CannedProxyTest, PropertyValuesTravelAsLongStructs) {
    serve({CannedRpcServer::success(CannedRpcServer::strct(m("Size:long", str("-7")))),
           CannedRpcServer::success("<boolean>1</boolean>"),
           CannedRpcServer::success(CannedRpcServer::strct(""))});
    vestrel::PropertyValue value;
    ASSERT_EQ(proxy->getAgentProperty(u"agent:a", u"Size", value), nullptr);
    EXPECT_EQ(value.getKind(), vestrel::PropertyValue::kInt64);
    EXPECT_EQ(value.getInt64(), -7);
    EXPECT_EQ(value.getName(), u"Size");

    value.setInt64(5000000000LL);
    ASSERT_EQ(proxy->setAgentProperty(u"agent:a", u"Big", value), nullptr);
    const std::string sent = lastRequest();
    const std::size_t member = sent.find("<name>:long</name>");
    ASSERT_NE(member, std::string::npos) << sent;
    EXPECT_EQ(sent.find("<value><string>5000000000</string></value>", member),
              sent.find("<value>", member))
        << sent;
    ASSERT_EQ(proxy->getPersistentAgentProperty(u"agent:a", u"None", value), nullptr);
    EXPECT_EQ(value.getKind(), vestrel::PropertyValue::kNone);
}

TEST_F(CannedProxyTest, ListAnswersSkipOrStopAtElementsOfTheWrongType) {
    const std::string status = CannedRpcServer::strct(m("TaskId", str("troll")));
    serve({CannedRpcServer::success("<array><data><value>" + status + "</value><value>" + str("x") +
                                    "</value><value>" + status + "</value></data></array>"),
           CannedRpcServer::success("<array><data><value>" + str("agent:one") +
                                    "</value><value><i4>5</i4></value><value>" + str("agent:two") +
                                    "</value></data></array>"),
           CannedRpcServer::success(str("not a boolean"))});
    TaskStatusList statuses;
    ASSERT_EQ(proxy->getStatus(statuses), nullptr);
    EXPECT_EQ(statuses.count(), 2);

    std::vector<EmailAgent> agents;
    BaseError* error = proxy->getEmailAgents(agents);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errGetEmailAgents");
    EXPECT_EQ(error->getPreviousError()->getId(), u"errBadTypeFound");
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_EQ(agents[0].getAgentUrl(), u"agent:one");

    Ref<BaseNoun> file = makeNoun<FileInstance>(u"file:///x");
    bool exists = true;
    error = proxy->doesNounExist(file.get(), exists);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getPreviousError()->getId(), u"errBadTypeFound");
    EXPECT_TRUE(exists);
}

TEST_F(CannedProxyTest, ALegendPartWithoutPeopleFailsTheFetch) {
    const std::string noun = CannedRpcServer::strct(
        m("Type", str("com.vestrel.orvane.nouns.FileInstance")) + m("URL", str("file:///a")));
    const std::string empty = "<array><data></data></array>";
    serve({CannedRpcServer::success(CannedRpcServer::strct(
        m("ActiveNoun", noun) + m("Messages", empty) + m("Files", empty) +
        m("PeopleSignalBar", "<double>1</double>") + m("MessageSignalBar", "<double>1</double>") +
        m("FileSignalBar", "<double>1</double>") + m("HasMoreData", str(""))))});
    testing::RecordingProcessor processor;
    BaseError* error = proxy->getFullLegendData(&processor);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errGetFullLegendData");
    EXPECT_EQ(error->getPreviousError()->getId(), u"errNoKeyFound");
    EXPECT_EQ(processor.calls, std::vector<std::string>{"done errNoKeyFound"});
}

TEST_F(CannedProxyTest, AProjectIsHeldOnceItsTargetIsSentEvenWhenTheServerRefusesIt) {
    const std::string target =
        CannedRpcServer::strct(m("Type", str("com.vestrel.orvane.nouns.FileInstance")) +
                               m("URL", str("file:///plan.odt")));
    const std::string empty = "<array><data></data></array>";
    const std::string zero = "<double>0</double>";
    serve({CannedRpcServer::fault(faultStruct("")),
           CannedRpcServer::success(CannedRpcServer::strct(
               m("ActiveNoun", target) + m("Messages", empty) + m("Files", empty) +
               m("People", empty) + m("PeopleSignalBar", zero) + m("MessageSignalBar", zero) +
               m("FileSignalBar", zero) + m("HasMoreData", str(""))))});
    Ref<Project> project = testing::makePlanProject();
    BaseNoun* answer = nullptr;
    BaseError* error = proxy->setActiveNoun(project.get(), answer);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errSetActiveNoun");
    EXPECT_EQ(answer, nullptr);
    const std::string sent = lastRequest();
    EXPECT_NE(sent.find("file:///plan.odt"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("file:///plan.ovn"), std::string::npos) << sent;

    // The server's active noun is the project's target: the legend shows
    // the project (a copy of it) in its place.
    testing::RecordingProcessor processor;
    ASSERT_EQ(proxy->getFullLegendData(&processor), nullptr);
    ASSERT_TRUE(processor.firstActive);
    EXPECT_TRUE(processor.firstActive->isProject());
    EXPECT_EQ(processor.firstActive->getURL(), u"file:///plan.ovn");
}

std::string legendAnswer(const std::string& messages, const std::string& files,
                         const std::string& people) {
    const std::string noun = CannedRpcServer::strct(
        m("Type", str("com.vestrel.orvane.nouns.FileInstance")) + m("URL", str("file:///a")));
    const std::string empty = "<array><data></data></array>";
    return CannedRpcServer::success(CannedRpcServer::strct(
        m("ActiveNoun", noun) + m("Messages", empty) + m("Files", empty) + m("People", empty) +
        m("MessageSignalBar", "<double>" + messages + "</double>") +
        m("FileSignalBar", "<double>" + files + "</double>") +
        m("PeopleSignalBar", "<double>" + people + "</double>") + m("HasMoreData", str(""))));
}

TEST_F(CannedProxyTest, LegendLevelsGoToTheirOwnListsWithinZeroAndOne) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<float> levels; // messages, files, people
    };
    const Case cases[] = {
        {"each list its own level", legendAnswer("0.125", "0.25", "0.5"), {0.125f, 0.25f, 0.5f}},
        {"held to the range, NaN as 0", legendAnswer("1e300", "nan", "-5"), {1.0f, 0.0f, 0.0f}},
    };
    serveAnswersOf(cases);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::RecordingProcessor processor;
        ASSERT_EQ(proxy->getFullLegendData(&processor), nullptr);
        EXPECT_EQ(processor.firstLevels, c.levels);
    }
}

TEST_F(CannedProxyTest, FaultSeveritiesAreHeldToTheDefinedRange) {
    const std::pair<const char*, int> cases[] = {
        {"<i4>-2147483648</i4>", 0}, {"<i4>2147483647</i4>", 5}, {"<i4>4</i4>", 4}};
    std::vector<std::string> answers;
    for (const auto& [severity, expected] : cases) {
        answers.push_back(CannedRpcServer::fault(faultStruct(m("severity", severity))));
    }
    serve(answers);
    for (const auto& [severity, expected] : cases) {
        XmlRpcValue result;
        BaseError* error = proxy->callMethod("Any.method", nullptr, result);
        ASSERT_NE(error, nullptr) << severity;
        EXPECT_EQ(error->getSeverity(), expected) << severity;
    }
}

// A NaN or infinite double crashes or corrupts the serialiser, and a year-0
// date comes out as text no peer parses: neither may enter a noun or a
// property value from an answer.
TEST_F(CannedProxyTest, AnswerValuesThatCannotTravelBackAreRefused) {
    const std::string type = m("Type", str("com.vestrel.orvane.nouns.FileInstance"));
    const std::string yearZero = "<dateTime.iso8601>00000101T00:00:00</dateTime.iso8601>";
    const std::string nounAnswers[] = {
        CannedRpcServer::success(CannedRpcServer::strct(type + m("Level", "<double>inf</double>"))),
        CannedRpcServer::success(CannedRpcServer::strct(type + m("Level", "<double>nan</double>"))),
        CannedRpcServer::success(CannedRpcServer::strct(
            type + m("Deep", "<array><data><value><double>-inf</double></value></data></array>"))),
        CannedRpcServer::success(CannedRpcServer::strct(type + m("When", yearZero))),
    };
    const std::string propertyAnswers[] = {
        CannedRpcServer::success("<double>inf</double>"),
        CannedRpcServer::success("<double>nan</double>"),
        CannedRpcServer::success(CannedRpcServer::strct(m("x", "<double>-inf</double>"))),
        CannedRpcServer::success(yearZero),
    };
    std::vector<std::string> answers(std::begin(nounAnswers), std::end(nounAnswers));
    answers.insert(answers.end(), std::begin(propertyAnswers), std::end(propertyAnswers));
    serve(answers);
    Ref<BaseNoun> file = makeNoun<FileInstance>(u"file:///x");
    for (const std::string& answer : nounAnswers) {
        BaseNoun* result = nullptr;
        BaseError* error = proxy->getNoun(file.get(), result);
        ASSERT_NE(error, nullptr) << answer;
        EXPECT_EQ(error->getId(), u"errGetNoun");
        EXPECT_EQ(error->getPreviousError()->getId(), u"errSetValue") << answer;
        EXPECT_EQ(result, nullptr);
    }
    for (const std::string& answer : propertyAnswers) {
        vestrel::PropertyValue value;
        BaseError* error = proxy->getAgentProperty(u"agent:a", u"Level", value);
        ASSERT_NE(error, nullptr) << answer;
        EXPECT_EQ(error->getPreviousError()->getId(), u"errGetValue") << answer;
        EXPECT_EQ(value.getKind(), vestrel::PropertyValue::kNone);
    }
}

TEST_F(CannedProxyTest, NonFiniteValuesAreRefusedBeforeAnythingIsSent) {
    serve({});
    const std::size_t before = server->requests().size();
    for (const double number :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        vestrel::PropertyValue value;
        value.setDouble(number);
        BaseError* error = proxy->setAgentProperty(u"agent:a", u"Level", value);
        ASSERT_NE(error, nullptr) << number;
        EXPECT_EQ(error->getPreviousError()->getId(), u"errBuildValue");
        error = proxy->setPersistentAgentProperty(u"agent:a", u"Level", value);
        ASSERT_NE(error, nullptr) << number;
        EXPECT_EQ(error->getPreviousError()->getId(), u"errBuildValue");
    }
    EXPECT_EQ(server->requests().size(), before);
}

TEST_F(CannedProxyTest, AShutdownDetachesWithoutTellingTheServer) {
    int released = 0;
    bool destroyed = false;
    proxy->setSignalCatcher(
        std::make_unique<testing::CountingCatcher>(released, destroyed).release());
    server = std::make_unique<CannedRpcServer>(std::vector<std::string>{
        CannedRpcServer::success(CannedRpcServer::strct(m("CatcherId", "<i4>1</i4>"))),
        CannedRpcServer::success("<boolean>1</boolean>")});
    ASSERT_EQ(proxy->attachToInterface(server->url().c_str()), nullptr);
    ASSERT_EQ(proxy->shutdownVovavAroziDefault(), nullptr);
    EXPECT_FALSE(proxy->isAttached());
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(destroyed);
    proxy.reset();
    const std::vector<std::string> requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("registerSignalCatcher"), std::string::npos);
    EXPECT_NE(requests[1].find("shutdownVovavArozi"), std::string::npos);
}

} // namespace
} // namespace orvane
