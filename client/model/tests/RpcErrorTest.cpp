#include "orvane/model/RpcError.h"

#include "orvane/model/WireText.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

class RpcErrors : public ::testing::Test {
protected:
    RpcErrors() { xmlrpc_env_init(&fault); }
    ~RpcErrors() override { xmlrpc_env_clean(&fault); }

    vestrel::ReleasePool pool;
    xmlrpc_env fault;
};

std::u16string parameterOf(vestrel::BaseError* error, std::u16string_view name) {
    return error->getParameters().findConst(name).getString();
}

TEST_F(RpcErrors, FaultBecomesAnErrorOfItsCode) {
    xmlrpc_env_set_fault(&fault, -504, "InternetReadFile returned no data");
    vestrel::BaseError* error = new RpcError(fault);
    EXPECT_EQ(error->getPackage(), u"com.vestrel.orvane.xmlrpc");
    EXPECT_EQ(error->getId(), u"-504");
    EXPECT_EQ(error->getDefaultText(), u"InternetReadFile returned no data");
    EXPECT_EQ(error->getSeverity(), 5);
    EXPECT_EQ(error->referenceCount(), 1);
    EXPECT_EQ(error->getHeldCount(), 0);
}

// A server's fault text holds any character: UTF-8, with those above
// U+FFFF in carried form as the transport leaves them.
TEST_F(RpcErrors, FaultTextIsReadAsText) {
    const std::string text = "caf\xC3\xA9 " + *toCarriedUtf8(u"\U0001F600");
    xmlrpc_env_set_fault(&fault, 7, text.c_str());
    vestrel::BaseError* error = new RpcError(fault);
    EXPECT_EQ(error->getDefaultText(), u"caf\u00e9 \U0001F600");
}

TEST_F(RpcErrors, FaultWithoutStringHasEmptyText) {
    fault.fault_occurred = 1;
    fault.fault_code = -500;
    vestrel::BaseError* error = new RpcError(fault);
    EXPECT_EQ(error->getId(), u"-500");
    EXPECT_EQ(error->getDefaultText(), u"");
}

TEST_F(RpcErrors, FactoriesDescribeTheLayerAndChainTheFault) {
    xmlrpc_env_set_fault(&fault, -501, "type error");
    struct Case {
        const char* name;
        vestrel::BaseError* error;
        const char16_t* id;
        const char16_t* message;
        bool hasCause;
    };
    const Case cases[] = {
        {"call failed", makeCallFailedError(u"VovavAroziRPCInterface.getNoun", &fault),
         u"errCallFailed", u"The XML-RPC call VovavAroziRPCInterface.getNoun failed.", true},
        {"build value without fault", makeBuildValueError(u"unistring", nullptr), u"errBuildValue",
         u"Cannot build the unistring XML-RPC value structure.", false},
        {"get value", makeGetValueError(&fault), u"errGetValue",
         u"Cannot get a value from an XML-RPC value structure.", true},
        {"set value", makeSetValueError(&fault), u"errSetValue",
         u"Cannot put a value into an XML-RPC value structure.", true},
        {"no key", makeNoKeyFoundError(u"URL"), u"errNoKeyFound",
         u"Cannot find the XML-RPC key named URL.", false},
        {"wrong key type", makeWrongKeyTypeError(), u"errBadTypeFound",
         u"The XML-RPC key is the wrong type.", false},
        {"client not started", makeClientNotInitError(), u"errClientNotInit",
         u"The XML-RPC client has not been initialized.", false},
        {"bad server", makeBadServerError(&fault), u"errBadServer",
         u"The XML-RPC server is not functioning properly.", true},
        {"invalid", makeInvalidError(), u"errInvalidError",
         u"An error was sent from the VovavArozi, but it is not formatted in a recognizable way.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error->getPackage(), u"com.vestrel.orvane.vovavarozirpcproxy");
        EXPECT_EQ(c.error->getId(), c.id);
        EXPECT_EQ(c.error->getSeverity(), 5);
        EXPECT_EQ(c.error->getMessageWithSolution(), c.message);
        vestrel::BaseError* cause = c.error->getPreviousError();
        ASSERT_EQ(cause != nullptr, c.hasCause);
        if (cause != nullptr) {
            EXPECT_EQ(cause->getCode(), u"com.vestrel.orvane.xmlrpc:-501");
        }
    }
}

TEST_F(RpcErrors, TypeMismatchNamesBothTypes) {
    struct Case {
        vestrel::BaseError* error;
        const char16_t* found;
        const char16_t* expected;
    };
    const Case cases[] = {
        {makeBadValueTypeError(4, 2), u"string", u"integer"},
        {makeBadValueTypeError(9, 1), u"unknown", u"boolean"},
        {makeBadValueTypeError(0, 5), u"none", u"date"},
        {makeBadValueTypeError(3, 3), u"float", u"float"},
        {makeBadTypeFoundError(XMLRPC_TYPE_ARRAY, XMLRPC_TYPE_STRUCT), u"array", u"struct"},
        {makeBadTypeFoundError(XMLRPC_TYPE_BASE64, XMLRPC_TYPE_STRING), u"base64", u"string"},
        {makeBadTypeFoundError(XMLRPC_TYPE_C_PTR, XMLRPC_TYPE_DATETIME), u"c_ptr", u"date"},
        {makeBadTypeFoundError(XMLRPC_TYPE_DEAD, XMLRPC_TYPE_BOOL), u"dead", u"boolean"},
        {makeBadTypeFoundError(XMLRPC_TYPE_NIL, XMLRPC_TYPE_DOUBLE), u"unknown", u"float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.found, c.found + std::char_traits<char16_t>::length(c.found)));
        EXPECT_EQ(c.error->getId(), u"errBadTypeFound");
        EXPECT_EQ(parameterOf(c.error, u"type"), c.found);
        EXPECT_EQ(parameterOf(c.error, u"expected"), c.expected);
    }
}

} // namespace
} // namespace orvane
