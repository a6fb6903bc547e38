#pragma once

// A proxy attached to a private stand-in server (started once per test
// program, reset before every test), with helpers that drive the
// stand-in's test control and read its call log.

#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "orvane/standin/StandInServer.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::testing {

// Relates count new nouns of the kind ("message", "person", otherwise
// files) to the noun on the proxy's server; the first error.
vestrel::BaseError* relateMany(VovavAroziProxy& proxy, BaseNoun* noun, const char* kind, int count);

class StandInProxyFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static std::string serverUrl();
    // Lets clients that run with another runtime folder reach the server.
    static bool shareServerWith(const std::filesystem::path& runtimeFolder);
    // A control call ("StandIn." + name) with the parameters built by the
    // xmlrpc-c format; its answer.
    XmlRpcValue control(const char* name, const char* format = "()", ...);
    // Puts a fault on the next count calls of the method (0: every call).
    void scriptFault(const char* method, const char* id, int count = 1);
    // The methods called since the last reset, in order.
    std::vector<std::string> loggedMethods();
    // The parameter arrays of the logged calls of the method, in order.
    std::vector<XmlRpcValue> loggedParams(const char* method);
    // The parameter array of the last logged call of the method.
    XmlRpcValue lastParams(const char* method);
    // Relates count nouns of the kind to the noun on the server.
    void relateMany(BaseNoun* noun, const char* kind, int count);

    vestrel::ReleasePool pool;
    vestrel::Ref<VovavAroziRPCProxy> proxy;

private:
    // The logged calls since the last reset: method name and parameters.
    std::vector<std::pair<std::string, XmlRpcValue>> callLog();

    static std::unique_ptr<standin::StandInServer> server_;
    // Drives the test control, whatever the tests do to proxy.
    vestrel::Ref<VovavAroziRPCProxy> control_;
};

} // namespace orvane::testing
