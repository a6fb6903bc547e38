#include "orvane/rpc/VovavAroziRPCProxy.h"

#include "ProxyCallSupport.h"
#include "orvane/model/RPCInterface.h"
#include "orvane/model/RpcError.h"
#include "orvane/model/VovavAroziSignalCatcher.h"
#include "orvane/rpc/RpcTransport.h"
#include "orvane/rpc/RpcValueConversion.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/TextEncoding.h"

#include <algorithm>
#include <mutex>

namespace orvane {

namespace {

using vestrel::BaseError;

constexpr const char* kEcho = "Echo.echo";
// The member of an answer's struct that holds its result.
constexpr const char* kSuccessMember = "success";
constexpr ProxyOperation kIsAlive{kEcho, u"errIsAlive", u"VovavArozi is not alive."};
constexpr ProxyOperation kAttach{"VovavAroziRPCInterface.registerSignalCatcher",
                                 u"errAttachToInterface",
                                 u"Could not attach to the RPC Interface."};
constexpr ProxyOperation kShutdown{"VovavAroziRPCInterface.shutdownVovavArozi",
                                   u"errShutdownVovavArozi",
                                   u"Failed to shut down the VovavArozi."};
constexpr const char* kRemoveCatcher = "VovavAroziRPCInterface.removeSignalCatcher";

std::u16string wideAscii(const char* text) {
    return vestrel::fromNarrow(text, vestrel::kEncodingAscii);
}

bool isNoKeyFound(const BaseError* error) {
    return error->getPackage() == kRpcProxyPackage && error->getId() == u"errNoKeyFound";
}

// The member of a struct, or none when it is missing.
BaseError* findMember(xmlrpc_value* strct, const char* key, XmlRpcValue& member) {
    member.reset();
    xmlrpc_value* found = nullptr;
    BaseError* error = RPCInterface::getProperty(strct, key, found);
    if (error != nullptr) {
        return isNoKeyFound(error) ? nullptr : error;
    }
    member = XmlRpcValue::share(found);
    return nullptr;
}

bool isStruct(xmlrpc_value* value) {
    return value != nullptr && xmlrpc_value_type(value) == XMLRPC_TYPE_STRUCT;
}

// Reads a required text member of a fault struct: a missing member means
// the fault is not one of ours.
BaseError* readFaultText(xmlrpc_value* fault, const char* key, std::u16string& text) {
    vestrel::PropertyValue member;
    if (BaseError* error = getStructMember(fault, key, member)) {
        return isNoKeyFound(error) ? makeInvalidError() : error;
    }
    if (member.getKind() != vestrel::PropertyValue::kString) {
        return makeBadValueTypeError(member.getKind(), vestrel::PropertyValue::kString);
    }
    text = member.getString();
    return nullptr;
}

} // namespace

VovavAroziRPCProxy::VovavAroziRPCProxy() {
    startTransport(0, "OrvaneVovavAroziProxy", "1.01");
    initRpcClient();
}

VovavAroziRPCProxy::~VovavAroziRPCProxy() {
    detachFromInterface();
}

std::shared_ptr<const ServerInfo> VovavAroziRPCProxy::currentServer() const {
    std::lock_guard lock(sharedStateMutex());
    return server_;
}

bool VovavAroziRPCProxy::isAttached() const {
    return currentServer() != nullptr;
}

BaseError* VovavAroziRPCProxy::isAlive(bool& alive) {
    alive = false;
    bool answered = false;
    VovavAroziProxy::isAlive(answered);
    XmlRpcEnv env;
    XmlRpcValue params =
        XmlRpcValue::adopt(xmlrpc_build_value(env.get(), "({s:i,s:b})", "testInt", kEchoTestInt,
                                              "testBool", static_cast<xmlrpc_bool>(0)));
    BaseError* error =
        env.faultOccurred() ? makeBuildValueError(u"test structure", env.get()) : nullptr;
    XmlRpcValue answer;
    if (error == nullptr) {
        error = callMethodArray(kEcho, params.get(), answer);
    }
    if (error == nullptr) {
        error = checkEcho(answer.get(), answered);
    }
    // Only a correct echo counts: every failure reports a dead server.
    alive = error == nullptr && answered;
    return wrapError(error, kIsAlive);
}

BaseError* VovavAroziRPCProxy::checkEcho(xmlrpc_value* answer, bool& alive) {
    XmlRpcEnv env;
    int testInt = 0;
    xmlrpc_bool testBool = 1;
    xmlrpc_decompose_value(env.get(), answer, "({s:i,s:b,*})", "testInt", &testInt, "testBool",
                           &testBool);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    alive = testInt == kEchoTestInt && testBool == 0;
    return nullptr;
}

BaseError* VovavAroziRPCProxy::attachToInterface(const char* url) {
    if (isAttached()) {
        detachFromInterface();
    }
    BaseError* error = checkRpcClient();
    if (error == nullptr && url == nullptr) {
        error = vestrel::makeNullParameterError(u"url", u"attachToInterface");
    }
    if (error == nullptr) {
        XmlRpcEnv env;
        std::unique_ptr<ServerInfo> info = newServerInfo(env.get(), url);
        if (info == nullptr) {
            error = makeBadServerError(env.get());
        } else {
            std::lock_guard lock(sharedStateMutex());
            server_ = std::move(info);
        }
    }
    if (error == nullptr) {
        VovavAroziSignalCatcher* catcher = getSignalCatcher();
        bool alive = false;
        error = catcher != nullptr ? registerCatcher(catcher) : isAlive(alive);
    }
    if (error != nullptr) {
        std::lock_guard lock(sharedStateMutex());
        server_.reset();
    }
    return wrapError(error, kAttach);
}

BaseError* VovavAroziRPCProxy::registerCatcher(VovavAroziSignalCatcher* catcher) {
    if (BaseError* error = catcher->prepareCatcher()) {
        return error;
    }
    XmlRpcValue data;
    XmlRpcValue name;
    XmlRpcValue params;
    XmlRpcValue answer;
    BaseError* error = catcher->getStruct(data);
    if (error == nullptr) {
        error = newAsciiValue(catcher->getAgentName(), u"signal catcher agent name", name);
    }
    if (error == nullptr) {
        error = buildArray(u"signal catcher array",
                           {{name.get(), u"signal catcher agent name element"},
                            {data.get(), u"signal catcher data"}},
                           params);
    }
    if (error == nullptr) {
        error = callMethodArray(kAttach.method, params.get(), answer);
    }
    if (error == nullptr) {
        error =
            isStruct(answer.get())
                ? catcher->setStruct(answer.get())
                : makeBadTypeFoundError(answer ? xmlrpc_value_type(answer.get()) : XMLRPC_TYPE_DEAD,
                                        XMLRPC_TYPE_STRUCT);
    }
    if (error != nullptr) {
        catcher->releaseCatcher();
    }
    return error;
}

BaseError* VovavAroziRPCProxy::attachToDefaultInterface() {
    return attachToInterface(kDefaultServerUrl);
}

BaseError* VovavAroziRPCProxy::detachFromInterface() {
    return detach(true);
}

BaseError* VovavAroziRPCProxy::detach(bool tellServer) {
    VovavAroziSignalCatcher* catcher = getSignalCatcher();
    XmlRpcValue data;
    if (catcher != nullptr && catcher->getStruct(data) == nullptr) {
        if (tellServer && isAttached()) {
            XmlRpcValue ignored;
            callMethod(kRemoveCatcher, data.get(), ignored);
        }
        catcher->releaseCatcher();
        setSignalCatcher(nullptr);
        // The proxy owns the catcher it was given.
        std::unique_ptr<VovavAroziSignalCatcher> owned(catcher);
    }
    std::lock_guard lock(sharedStateMutex());
    server_.reset();
    return nullptr;
}

BaseError* VovavAroziRPCProxy::shutdownVovavArozi(int code) {
    XmlRpcEnv env;
    XmlRpcValue params = XmlRpcValue::adopt(xmlrpc_build_value(env.get(), "(i)", code));
    BaseError* error = env.faultOccurred()
                           ? makeBuildValueError(u"shutdownVovavArozi parameters", env.get())
                           : nullptr;
    XmlRpcValue answer;
    if (error == nullptr) {
        error = callMethodArray(kShutdown.method, params.get(), answer);
    }
    if (error == nullptr && answer) {
        detach(false);
    }
    return wrapError(error, kShutdown);
}

BaseError* VovavAroziRPCProxy::shutdownVovavAroziDefault() {
    return shutdownVovavArozi(kDefaultShutdownCode);
}

BaseError* VovavAroziRPCProxy::callMethodArray(const char* methodName, xmlrpc_value* params,
                                               XmlRpcValue& result) {
    result.reset();
    if (BaseError* error = checkRpcClient()) {
        return error;
    }
    if (methodName == nullptr) {
        return vestrel::makeNullParameterError(u"methodName", u"callMethodArray");
    }
    const std::shared_ptr<const ServerInfo> server = currentServer();
    XmlRpcEnv env;
    result = XmlRpcValue::adopt(callServer(env.get(), server.get(), methodName, params));
    if (env.faultOccurred()) {
        result.reset();
        return makeCallFailedError(wideAscii(methodName), env.get());
    }
    return unwrapAnswer(result);
}

BaseError* VovavAroziRPCProxy::unwrapAnswer(XmlRpcValue& result) {
    if (!isStruct(result.get())) {
        return nullptr;
    }
    XmlRpcValue member;
    if (BaseError* error = findMember(result.get(), kSuccessMember, member)) {
        result.reset();
        return error;
    }
    if (member) {
        result = std::move(member);
        return nullptr;
    }
    if (BaseError* error = findMember(result.get(), "fault", member)) {
        result.reset();
        return error;
    }
    if (!member) {
        return nullptr;
    }
    result.reset();
    BaseError* converted = nullptr;
    if (BaseError* error = convertFault(member.get(), converted)) {
        return error;
    }
    return converted;
}

BaseError* VovavAroziRPCProxy::parameters(const char* methodName, const char16_t* caller,
                                          xmlrpc_value* param, XmlRpcValue& params) {
    if (BaseError* error = checkRpcClient()) {
        return error;
    }
    if (methodName == nullptr) {
        return vestrel::makeNullParameterError(u"methodName", caller);
    }
    if (BaseError* error = buildArray(u"parameter array", {}, params)) {
        return error;
    }
    if (param != nullptr) {
        if (BaseError* error = appendToArray(params, param, u"parameter element")) {
            return error;
        }
    }
    return nullptr;
}

BaseError* VovavAroziRPCProxy::callMethod(const char* methodName, xmlrpc_value* param,
                                          XmlRpcValue& result) {
    result.reset();
    XmlRpcValue params;
    if (BaseError* error = parameters(methodName, u"callMethod", param, params)) {
        return error;
    }
    return callMethodArray(methodName, params.get(), result);
}

BaseError* VovavAroziRPCProxy::callMethodUnread(const char* methodName, xmlrpc_value* param,
                                                std::string& body) {
    body.clear();
    XmlRpcValue params;
    if (BaseError* error = parameters(methodName, u"callMethodUnread", param, params)) {
        return error;
    }
    const std::shared_ptr<const ServerInfo> server = currentServer();
    XmlRpcEnv env;
    if (!exchangeWithServer(env.get(), server.get(), methodName, params.get(), body)) {
        return makeCallFailedError(wideAscii(methodName), env.get());
    }
    return nullptr;
}

BaseError* VovavAroziRPCProxy::readMethodAnswer(const char* methodName, const std::string& body,
                                                XmlRpcValue& result,
                                                const std::string* packedList) {
    static const std::string kWrapper = kSuccessMember;
    XmlRpcEnv env;
    result = XmlRpcValue::adopt(
        packedList != nullptr ? readServerAnswerPacking(env.get(), body, kWrapper, *packedList)
                              : readServerAnswer(env.get(), body));
    if (env.faultOccurred()) {
        result.reset();
        return makeCallFailedError(wideAscii(methodName), env.get());
    }
    return unwrapAnswer(result);
}

BaseError* VovavAroziRPCProxy::convertFault(xmlrpc_value* faultValue, BaseError*& error) {
    if (!isStruct(faultValue)) {
        return makeBadTypeFoundError(faultValue ? xmlrpc_value_type(faultValue) : XMLRPC_TYPE_DEAD,
                                     XMLRPC_TYPE_STRUCT);
    }
    std::u16string package;
    std::u16string id;
    if (BaseError* failure = readFaultText(faultValue, "package", package)) {
        return failure;
    }
    if (BaseError* failure = readFaultText(faultValue, "id", id)) {
        return failure;
    }
    auto* converted = new vestrel::LocalizedError();
    converted->setPackage(std::move(package));
    converted->setId(std::move(id));
    vestrel::PropertyValue member;
    if (getStructMember(faultValue, "severity", member) == nullptr &&
        member.getKind() == vestrel::PropertyValue::kInt64) {
        // A severity outside the defined range is held at its nearest end.
        converted->setSeverity(static_cast<vestrel::Severity>(std::clamp<std::int64_t>(
            member.getInt64(), vestrel::kSeverityNone, vestrel::kSeverityImplement)));
    }
    if (getStructMember(faultValue, "default_string", member) == nullptr &&
        member.getKind() == vestrel::PropertyValue::kString) {
        converted->setDefaultText(member.getString());
    }
    XmlRpcValue nested;
    if (findMember(faultValue, "parameter_list", nested) == nullptr && nested) {
        vestrel::ValueList parameters;
        if (isStruct(nested.get()) && readValueList(nested.get(), parameters) == nullptr) {
            converted->setParameters(parameters);
        }
    }
    if (findMember(faultValue, "previous_error", nested) == nullptr && nested) {
        BaseError* previous = nullptr;
        if (convertFault(nested.get(), previous) == nullptr) {
            converted->setPreviousError(previous);
        }
    }
    error = converted;
    return nullptr;
}

} // namespace orvane
