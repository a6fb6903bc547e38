// The client's own XML-RPC layer (xmlrpc-c values over the project's HTTP
// transport) against the stand-in: what one writes the other must read.

#include "orvane/standin/StandInServer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <orvane/rpc/RpcTransport.h>
#include <string>

namespace orvane::standin {
namespace {

struct Env {
    xmlrpc_env env;
    Env() { xmlrpc_env_init(&env); }
    ~Env() { xmlrpc_env_clean(&env); }
};

struct ValueRelease {
    void operator()(xmlrpc_value* value) const {
        if (value != nullptr) {
            xmlrpc_DECREF(value);
        }
    }
};
using Value = std::unique_ptr<xmlrpc_value, ValueRelease>;

class ClientInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        startTransport(0, "OrvaneVovavAroziProxy", "1.01");
        Env e;
        info_ = newServerInfo(&e.env, server_.url().c_str());
        ASSERT_FALSE(e.env.fault_occurred) << e.env.fault_string;
    }

    // Calls the method and answers the value of the answer's "success" member.
    Value success(const char* method, xmlrpc_value* params) {
        Value answer = call(method, params);
        Env e;
        xmlrpc_value* value = nullptr;
        xmlrpc_struct_find_value(&e.env, answer.get(), "success", &value);
        EXPECT_FALSE(e.env.fault_occurred) << e.env.fault_string;
        EXPECT_NE(value, nullptr) << method << " did not succeed";
        return Value(value);
    }

    Value call(const char* method, xmlrpc_value* params) {
        Env e;
        Value owned(params);
        Value answer(callServer(&e.env, info_.get(), method, params));
        EXPECT_FALSE(e.env.fault_occurred) << method << ": " << e.env.fault_string;
        return answer;
    }

    static std::string text(xmlrpc_value* structValue, const char* key) {
        Env e;
        const char* s = nullptr;
        xmlrpc_decompose_value(&e.env, structValue, "{s:s,*}", key, &s);
        std::string result = e.env.fault_occurred ? "<" + std::string(e.env.fault_string) + ">" : s;
        std::free(const_cast<char*>(s));
        return result;
    }

    StandInServer server_;
    std::unique_ptr<ServerInfo> info_;
};

TEST_F(ClientInteropTest, EchoAnswersTheLivenessStruct) {
    Env e;
    Value answer = call("Echo.echo",
                        xmlrpc_build_value(&e.env, "({s:i,s:b})", "testInt", 4711, "testBool", 0));
    xmlrpc_int32 testInt = 0;
    xmlrpc_bool testBool = 1;
    xmlrpc_decompose_value(&e.env, answer.get(), "({s:i,s:b,*})", "testInt", &testInt, "testBool",
                           &testBool);
    ASSERT_FALSE(e.env.fault_occurred) << e.env.fault_string;
    EXPECT_EQ(testInt, 4711);
    EXPECT_FALSE(testBool);
}

TEST_F(ClientInteropTest, LongAgentPropertyComesBackInItsLongForm) {
    Env e;
    success(
        "VovavAroziRPCInterface.setAgentProperty",
        xmlrpc_build_value(&e.env, "(ss{s:s})", "agent:outlook", "Big", ":long", "-9000000000"));
    Value value = success("VovavAroziRPCInterface.getAgentProperty",
                          xmlrpc_build_value(&e.env, "(ss)", "agent:outlook", "Big"));
    EXPECT_EQ(text(value.get(), "Big:long"), "-9000000000");
}

TEST_F(ClientInteropTest, NounWithDateAndDoubleRoundTrips) {
    Env e;
    Value date(xmlrpc_datetime_new_str(&e.env, "20020905T14:03:09"));
    Value noun(
        xmlrpc_build_value(&e.env, "{s:s,s:s,s:s,s:s,s:d,s:b}", "Type",
                           "com.vestrel.orvane.nouns.MailMessage;com.vestrel.orvane.nouns.BaseNoun",
                           "URL", "outlook:/00AB", "Name",
                           "Gr\xC3\xBC\xC3\x9F"
                           "e",
                           "Topic", "t", "Relevance.tmp", 0.25, "BeenRead", 1));
    xmlrpc_struct_set_value(&e.env, noun.get(), "Date", date.get());
    ASSERT_FALSE(e.env.fault_occurred) << e.env.fault_string;
    Value params(xmlrpc_array_new(&e.env));
    xmlrpc_array_append_item(&e.env, params.get(), noun.get());
    xmlrpc_value* active =
        success("VovavAroziRPCInterface.setActiveNoun", params.release()).release();
    Value stored(active);
    const char* dateText = nullptr;
    xmlrpc_value* dateValue = nullptr;
    double relevance = 0;
    xmlrpc_decompose_value(&e.env, stored.get(), "{s:V,s:d,*}", "Date", &dateValue, "Relevance.tmp",
                           &relevance);
    ASSERT_FALSE(e.env.fault_occurred) << e.env.fault_string;
    xmlrpc_read_datetime_str(&e.env, dateValue, &dateText);
    ASSERT_FALSE(e.env.fault_occurred) << e.env.fault_string;
    EXPECT_STREQ(dateText, "20020905T14:03:09");
    EXPECT_EQ(relevance, 0.25);
    EXPECT_EQ(text(stored.get(), "Name"), "Gr\xC3\xBC\xC3\x9F"
                                          "e");
    std::free(const_cast<char*>(dateText));
    xmlrpc_DECREF(dateValue);
}

TEST_F(ClientInteropTest, LegendAndTaskStatusParse) {
    Env e;
    success("VovavAroziRPCInterface.setAgentTaskState",
            xmlrpc_build_value(&e.env, "(ssi)", "agent:outlook", "troll", 1));
    Value status = success("VovavAroziRPCInterface.getStatus", xmlrpc_build_value(&e.env, "()"));
    xmlrpc_int32 current = 0;
    xmlrpc_value* start = nullptr;
    xmlrpc_decompose_value(&e.env, status.get(), "({s:i,s:V,*})", "CurItemCount", &current,
                           "StartTime", &start);
    ASSERT_FALSE(e.env.fault_occurred) << e.env.fault_string;
    EXPECT_EQ(current, 1);
    EXPECT_EQ(xmlrpc_value_type(start), XMLRPC_TYPE_DATETIME);
    xmlrpc_DECREF(start);

    Value legend =
        success("VovavAroziRPCInterface.getFullLegendData", xmlrpc_build_value(&e.env, "()"));
    double level = -1;
    xmlrpc_decompose_value(&e.env, legend.get(), "{s:d,*}", "PeopleSignalBar", &level);
    ASSERT_FALSE(e.env.fault_occurred) << e.env.fault_string;
    EXPECT_EQ(level, 0.0);
    EXPECT_EQ(text(legend.get(), "HasMoreData"), "");
}

TEST_F(ClientInteropTest, FaultStructDecomposes) {
    Env e;
    Value answer = call("VovavAroziRPCInterface.getNoun",
                        xmlrpc_build_value(&e.env, "({s:s})", "URL", "file:///none"));
    const char* package = nullptr;
    const char* id = nullptr;
    xmlrpc_int32 severity = 0;
    xmlrpc_decompose_value(&e.env, answer.get(), "{s:{s:s,s:s,s:i,*},*}", "fault", "package",
                           &package, "id", &id, "severity", &severity);
    ASSERT_FALSE(e.env.fault_occurred) << e.env.fault_string;
    EXPECT_STREQ(package, "com.vestrel.vovavarozi");
    EXPECT_STREQ(id, "errNounNotFound");
    EXPECT_EQ(severity, 3);
    std::free(const_cast<char*>(package));
    std::free(const_cast<char*>(id));
}

} // namespace
} // namespace orvane::standin
