#include "ProxyCallSupport.h"

#include "orvane/model/RpcError.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/TextEncoding.h"

namespace orvane {

vestrel::BaseError* wrapError(vestrel::BaseError* inner, const char16_t* id, const char16_t* text) {
    if (inner == nullptr) {
        return nullptr;
    }
    vestrel::BaseError* error =
        vestrel::makeLocalizedError(kRpcProxyPackage, id, text, vestrel::kSeverityImplement);
    error->setPreviousError(inner);
    return error;
}

vestrel::BaseError* buildArray(const char16_t* arrayName, std::initializer_list<Param> params,
                               XmlRpcValue& array) {
    XmlRpcEnv env;
    array = XmlRpcValue::adopt(xmlrpc_array_new(env.get()));
    if (env.faultOccurred()) {
        return makeBuildValueError(arrayName, env.get());
    }
    for (const Param& param : params) {
        if (vestrel::BaseError* error = appendToArray(array, param.value, param.name)) {
            return error;
        }
    }
    return nullptr;
}

vestrel::BaseError* appendToArray(XmlRpcValue& array, xmlrpc_value* item, const char16_t* name) {
    XmlRpcEnv env;
    xmlrpc_array_append_item(env.get(), array.get(), item);
    return env.faultOccurred() ? makeBuildValueError(name, env.get()) : nullptr;
}

vestrel::BaseError* nounStruct(BaseNoun* noun, XmlRpcValue& strct) {
    return noun->getStruct(strct);
}

vestrel::BaseError* newBoolValue(bool flag, const char16_t* name, XmlRpcValue& value) {
    XmlRpcEnv env;
    value = XmlRpcValue::adopt(xmlrpc_bool_new(env.get(), flag));
    return env.faultOccurred() ? makeBuildValueError(name, env.get()) : nullptr;
}

vestrel::BaseError* newAsciiValue(std::u16string_view text, const char16_t* name,
                                  XmlRpcValue& value) {
    XmlRpcEnv env;
    const std::string ascii = vestrel::toNarrow(text, vestrel::kEncodingAscii);
    value = XmlRpcValue::adopt(xmlrpc_string_new_lp(env.get(), ascii.size(), ascii.data()));
    return env.faultOccurred() ? makeBuildValueError(name, env.get()) : nullptr;
}

} // namespace orvane
