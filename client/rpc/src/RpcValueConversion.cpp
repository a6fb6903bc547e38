#include "orvane/rpc/RpcValueConversion.h"

#include "orvane/model/NounPrototypeRegistry.h"
#include "orvane/model/RPCInterface.h"
#include "orvane/model/RpcError.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

namespace orvane {

using vestrel::BaseError;
using vestrel::PropertyValue;

BaseError* writePropertyValue(const PropertyValue& property, XmlRpcValue& value) {
    XmlRpcEnv env;
    const std::u16string& name = property.getName();
    switch (property.getKind()) {
    case PropertyValue::kBool:
        value = XmlRpcValue::adopt(xmlrpc_bool_new(env.get(), property.getBool()));
        break;
    case PropertyValue::kDouble:
        value = buildDoubleValue(env.get(), property.getDouble());
        break;
    case PropertyValue::kString:
        return newStringValue(property.getString(), value);
    case PropertyValue::kDate:
        return newDateValue(property.getDate(), value);
    case PropertyValue::kInt64: {
        // The server reads 64-bit numbers from this one-member struct.
        XmlRpcValue digits;
        if (BaseError* error =
                newStringValue(vestrel::wideFromInt64(property.getInt64()), digits)) {
            return error;
        }
        value = XmlRpcValue::adopt(xmlrpc_struct_new(env.get()));
        if (!env.faultOccurred()) {
            xmlrpc_struct_set_value(env.get(), value.get(), kLongSuffix.data(), digits.get());
        }
        return env.faultOccurred() ? makeSetValueError(env.get()) : nullptr;
    }
    default:
        return makeWrongKeyTypeError();
    }
    return env.faultOccurred() ? makeBuildValueError(name, env.get()) : nullptr;
}

BaseError* structToNoun(xmlrpc_value* value, BaseNoun*& noun) {
    if (value == nullptr) {
        return nullptr;
    }
    xmlrpc_value* typeValue = nullptr;
    if (BaseError* error = RPCInterface::getProperty(value, kTypeKey, typeValue)) {
        return error;
    }
    if (typeValue == nullptr) {
        return makeNoKeyFoundError(u"Type");
    }
    std::u16string type;
    if (BaseError* error = readStringValue(typeValue, type)) {
        return error;
    }
    BaseNoun* made = nullptr;
    if (BaseError* error = NounPrototypeRegistry::instance()->createNoun(type, made)) {
        return error;
    }
    if (BaseError* error = made->setStruct(value)) {
        return error;
    }
    noun = made;
    return nullptr;
}

} // namespace orvane
