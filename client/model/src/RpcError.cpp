#include "orvane/model/RpcError.h"

#include "orvane/model/WireText.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

namespace orvane {
namespace {

vestrel::BaseError* makeProxyError(const char16_t* id,
                                   std::initializer_list<vestrel::ErrorParameter> parameters,
                                   const char16_t* defaultText, const xmlrpc_env* fault) {
    vestrel::BaseError* error = vestrel::makeLocalizedError(
        kRpcProxyPackage, id, defaultText, vestrel::kSeverityImplement, parameters);
    if (fault != nullptr) {
        error->setPreviousError(new RpcError(*fault));
    }
    return error;
}

constexpr const char16_t* kTypeMismatchText =
    u"An XML-RPC key of type ^type^ was found where we expected type ^expected^.";

} // namespace

RpcError::RpcError(const xmlrpc_env& fault)
    : vestrel::BaseError(kXmlRpcPackage, vestrel::wideFromInt64(fault.fault_code)) {
    if (fault.fault_string != nullptr) {
        // xmlrpc-c keeps fault texts in UTF-8; an answer's is in carried form.
        setDefaultText(fromCarriedUtf8(fault.fault_string));
    }
    setSeverity(vestrel::kSeverityImplement);
}

RpcError::~RpcError() = default;

std::u16string valueKindName(std::int32_t kind) {
    switch (kind) {
    case vestrel::PropertyValue::kNone:
        return u"none";
    case vestrel::PropertyValue::kBool:
        return u"boolean";
    case vestrel::PropertyValue::kInt64:
        return u"integer";
    case vestrel::PropertyValue::kDouble:
        return u"float";
    case vestrel::PropertyValue::kString:
        return u"string";
    case vestrel::PropertyValue::kDate:
        return u"date";
    default:
        return u"unknown";
    }
}

std::u16string xmlRpcTypeName(xmlrpc_type type) {
    switch (type) {
    case XMLRPC_TYPE_INT:
        return u"integer";
    case XMLRPC_TYPE_BOOL:
        return u"boolean";
    case XMLRPC_TYPE_DOUBLE:
        return u"float";
    case XMLRPC_TYPE_DATETIME:
        return u"date";
    case XMLRPC_TYPE_STRING:
        return u"string";
    case XMLRPC_TYPE_BASE64:
        return u"base64";
    case XMLRPC_TYPE_ARRAY:
        return u"array";
    case XMLRPC_TYPE_STRUCT:
        return u"struct";
    case XMLRPC_TYPE_C_PTR:
        return u"c_ptr";
    case XMLRPC_TYPE_DEAD:
        return u"dead";
    default:
        return u"unknown";
    }
}

vestrel::BaseError* makeBuildValueError(const std::u16string& valueName, const xmlrpc_env* fault) {
    return makeProxyError(u"errBuildValue", {{u"name", valueName}},
                          u"Cannot build the ^name^ XML-RPC value structure.", fault);
}

vestrel::BaseError* makeGetValueError(const xmlrpc_env* fault) {
    return makeProxyError(u"errGetValue", {},
                          u"Cannot get a value from an XML-RPC value structure.", fault);
}

vestrel::BaseError* makeSetValueError(const xmlrpc_env* fault) {
    return makeProxyError(u"errSetValue", {},
                          u"Cannot put a value into an XML-RPC value structure.", fault);
}

vestrel::BaseError* makeNoKeyFoundError(const std::u16string& keyName) {
    return makeProxyError(u"errNoKeyFound", {{u"name", keyName}},
                          u"Cannot find the XML-RPC key named ^name^.", nullptr);
}

vestrel::BaseError* makeWrongKeyTypeError() {
    return makeProxyError(u"errBadTypeFound", {}, u"The XML-RPC key is the wrong type.", nullptr);
}

vestrel::BaseError* makeBadValueTypeError(std::int32_t foundKind, std::int32_t expectedKind) {
    return makeProxyError(
        u"errBadTypeFound",
        {{u"type", valueKindName(foundKind)}, {u"expected", valueKindName(expectedKind)}},
        kTypeMismatchText, nullptr);
}

vestrel::BaseError* makeBadTypeFoundError(xmlrpc_type found, xmlrpc_type expected) {
    return makeProxyError(
        u"errBadTypeFound",
        {{u"type", xmlRpcTypeName(found)}, {u"expected", xmlRpcTypeName(expected)}},
        kTypeMismatchText, nullptr);
}

vestrel::BaseError* makeClientNotInitError() {
    return makeProxyError(u"errClientNotInit", {}, u"The XML-RPC client has not been initialized.",
                          nullptr);
}

vestrel::BaseError* makeBadServerError(const xmlrpc_env* fault) {
    return makeProxyError(u"errBadServer", {}, u"The XML-RPC server is not functioning properly.",
                          fault);
}

vestrel::BaseError* makeCallFailedError(const std::u16string& methodName, const xmlrpc_env* fault) {
    return makeProxyError(u"errCallFailed", {{u"name", methodName}},
                          u"The XML-RPC call ^name^ failed.", fault);
}

vestrel::BaseError* makeInvalidError() {
    return makeProxyError(u"errInvalidError", {},
                          u"An error was sent from the VovavArozi, but it is not formatted in a "
                          u"recognizable way.",
                          nullptr);
}

} // namespace orvane
