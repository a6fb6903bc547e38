#pragma once

// Errors of the XML-RPC layer: RpcError carries a fault of the xmlrpc-c
// library; the factories below describe what the layer was doing when a
// fault happened and chain the RpcError as their cause.

#include "vestrel/BaseError.h"

#include <cstdint>
#include <string>
#include <xmlrpc-c/base.h>

namespace orvane {

inline constexpr const char16_t* kXmlRpcPackage = u"com.vestrel.orvane.xmlrpc";
inline constexpr const char16_t* kRpcProxyPackage = u"com.vestrel.orvane.vovavarozirpcproxy";

// A library fault as an error: package "com.vestrel.orvane.xmlrpc", the
// fault code in decimal as id, the fault string (read as ASCII) as default
// text, severity 5. Its text is never looked up in the error-text files.
class RpcError : public vestrel::BaseError {
public:
    explicit RpcError(const xmlrpc_env& fault);
    ~RpcError() override;
};

// Each factory returns a new error of the package
// "com.vestrel.orvane.vovavarozirpcproxy" with severity 5. Those that take a
// fault environment attach an RpcError of it as previous error unless the
// pointer is null; the environment's fault flag is not looked at.
vestrel::BaseError* makeBuildValueError(const std::u16string& valueName, const xmlrpc_env* fault);
vestrel::BaseError* makeGetValueError(const xmlrpc_env* fault);
vestrel::BaseError* makeSetValueError(const xmlrpc_env* fault);
vestrel::BaseError* makeNoKeyFoundError(const std::u16string& keyName);
vestrel::BaseError* makeWrongKeyTypeError();
// Kinds of vestrel::PropertyValue.
vestrel::BaseError* makeBadValueTypeError(std::int32_t foundKind, std::int32_t expectedKind);
vestrel::BaseError* makeBadTypeFoundError(xmlrpc_type found, xmlrpc_type expected);
vestrel::BaseError* makeClientNotInitError();
vestrel::BaseError* makeBadServerError(const xmlrpc_env* fault);
vestrel::BaseError* makeCallFailedError(const std::u16string& methodName, const xmlrpc_env* fault);
vestrel::BaseError* makeInvalidError();

// The names the two type-mismatch errors give to kinds and library types.
std::u16string valueKindName(std::int32_t kind);
std::u16string xmlRpcTypeName(xmlrpc_type type);

} // namespace orvane
