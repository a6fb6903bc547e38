#include "StandInProxyFixture.h"

#include "orvane/model/FileInstance.h"
#include "orvane/model/HasRendition.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/RPCInterface.h"
#include "vestrel/TextEncoding.h"

#include <cstdarg>
#include <cstdlib>

namespace orvane::testing {

std::unique_ptr<standin::StandInServer> StandInProxyFixture::server_;

void StandInProxyFixture::SetUpTestSuite() {
    if (!server_) {
        server_ = std::make_unique<standin::StandInServer>();
    }
}

void StandInProxyFixture::TearDownTestSuite() {
    server_.reset();
}

bool StandInProxyFixture::shareServerWith(const std::filesystem::path& runtimeFolder) {
    return server_->shareServerWith(runtimeFolder);
}

std::string StandInProxyFixture::serverUrl() {
    return server_->url();
}

void StandInProxyFixture::SetUp() {
    control_ = vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    ASSERT_EQ(control_->attachToInterface(serverUrl().c_str()), nullptr);
    proxy = vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    ASSERT_EQ(proxy->attachToInterface(serverUrl().c_str()), nullptr);
    control("reset");
}

XmlRpcValue StandInProxyFixture::control(const char* name, const char* format, ...) {
    XmlRpcEnv env;
    va_list args;
    va_start(args, format);
    xmlrpc_value* params = nullptr;
    const char* tail = nullptr;
    xmlrpc_build_value_va(env.get(), format, args, &params, &tail);
    va_end(args);
    XmlRpcValue holder = XmlRpcValue::adopt(params);
    EXPECT_FALSE(env.faultOccurred()) << format;
    XmlRpcValue answer;
    const std::string method = std::string("StandIn.") + name;
    EXPECT_EQ(control_->callMethodArray(method.c_str(), params, answer), nullptr) << method;
    return answer;
}

void StandInProxyFixture::scriptFault(const char* method, const char* id, int count) {
    control("setFault", "(s{s:s,s:s,s:i,s:s,s:{s:s}}i)", method, "package", "orvane.test", "id", id,
            "severity", 3, "default_string", "Scripted ^what^.", "parameter_list", "what", "fault",
            count);
}

std::vector<std::pair<std::string, XmlRpcValue>> StandInProxyFixture::callLog() {
    std::vector<std::pair<std::string, XmlRpcValue>> calls;
    XmlRpcValue log = control("callLog");
    if (!log) {
        return calls;
    }
    XmlRpcEnv env;
    const int size = xmlrpc_array_size(env.get(), log.get());
    for (int i = 0; i < size && !env.faultOccurred(); ++i) {
        xmlrpc_value* entry = nullptr;
        xmlrpc_array_read_item(env.get(), log.get(), i, &entry);
        XmlRpcValue holder = XmlRpcValue::adopt(entry);
        const char* name = nullptr;
        xmlrpc_value* params = nullptr;
        xmlrpc_decompose_value(env.get(), entry, "{s:s,s:A,*}", "method", &name, "params", &params);
        if (env.faultOccurred()) {
            break;
        }
        calls.emplace_back(name, XmlRpcValue::adopt(params));
        std::free(const_cast<char*>(name));
    }
    return calls;
}

std::vector<std::string> StandInProxyFixture::loggedMethods() {
    std::vector<std::string> methods;
    for (auto& [name, params] : callLog()) {
        methods.push_back(name);
    }
    return methods;
}

std::vector<XmlRpcValue> StandInProxyFixture::loggedParams(const char* method) {
    std::vector<XmlRpcValue> found;
    for (auto& [name, params] : callLog()) {
        if (name == method) {
            found.push_back(params);
        }
    }
    return found;
}

XmlRpcValue StandInProxyFixture::lastParams(const char* method) {
    std::vector<XmlRpcValue> all = loggedParams(method);
    return all.empty() ? XmlRpcValue() : all.back();
}

vestrel::BaseError* relateMany(VovavAroziProxy& proxy, BaseNoun* noun, const char* kind,
                               int count) {
    for (int i = 0; i < count; ++i) {
        vestrel::Ref<BaseNoun> other;
        const std::string n = std::to_string(i);
        if (std::string(kind) == "message") {
            other = vestrel::Ref<BaseNoun>::adopt(new Message);
            other->setURL(vestrel::fromNarrow("outlook:/related/" + n, 0));
        } else if (std::string(kind) == "person") {
            other = vestrel::Ref<BaseNoun>::adopt(new Person);
            other->setURL(vestrel::fromNarrow("mailto:p" + n + "@example.org", 0));
        } else {
            other = vestrel::Ref<BaseNoun>::adopt(new FileInstance);
            other->setURL(vestrel::fromNarrow("file:///related/" + n, 0));
        }
        other->setName(vestrel::fromNarrow(std::string(kind) + n, 0));
        vestrel::Ref<BaseRelation> relation =
            vestrel::Ref<BaseRelation>::adopt(new HasRendition(noun, other.get()));
        if (vestrel::BaseError* error = proxy.establishRelationship(relation.get())) {
            return error;
        }
    }
    return nullptr;
}

void StandInProxyFixture::relateMany(BaseNoun* noun, const char* kind, int count) {
    ASSERT_EQ(testing::relateMany(*proxy, noun, kind, count), nullptr);
}

} // namespace orvane::testing
