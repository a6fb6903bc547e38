#include "orvane/rpc/RpcValueConversion.h"

#include "orvane/NounPrototypeRegistry.h"
#include "orvane/RPCInterface.h"
#include "orvane/RpcError.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

#include <cstdlib>
#include <string_view>

namespace orvane {

namespace {

using vestrel::BaseError;
using vestrel::PropertyValue;

constexpr std::string_view kLongSuffix = ":long";

// The raw bytes of a string value.
BaseError* readBytes(xmlrpc_value* value, std::string& bytes) {
    XmlRpcEnv env;
    const char* text = nullptr;
    size_t length = 0;
    xmlrpc_read_string_lp(env.get(), value, &length, &text);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    bytes.assign(text, length);
    std::free(const_cast<char*>(text));
    return nullptr;
}

BaseError* readScalar(xmlrpc_value* value, PropertyValue& property) {
    XmlRpcEnv env;
    switch (xmlrpc_value_type(value)) {
    case XMLRPC_TYPE_INT: {
        int number = 0;
        xmlrpc_read_int(env.get(), value, &number);
        property.setInt64(number);
        break;
    }
    case XMLRPC_TYPE_BOOL: {
        xmlrpc_bool flag = 0;
        xmlrpc_read_bool(env.get(), value, &flag);
        property.setBool(flag != 0);
        break;
    }
    case XMLRPC_TYPE_DOUBLE: {
        double number = 0.0;
        xmlrpc_read_double(env.get(), value, &number);
        property.setDouble(number);
        break;
    }
    default:
        break;
    }
    return env.faultOccurred() ? makeGetValueError(env.get()) : nullptr;
}

} // namespace

BaseError* readPropertyValue(xmlrpc_value* value, PropertyValue& property) {
    property.setNone();
    if (value == nullptr) {
        return nullptr;
    }
    switch (xmlrpc_value_type(value)) {
    case XMLRPC_TYPE_STRING: {
        std::u16string text;
        if (BaseError* error = readStringValue(value, text)) {
            return error;
        }
        property.setString(std::move(text));
        return nullptr;
    }
    case XMLRPC_TYPE_DATETIME: {
        vestrel::DateTime date;
        if (BaseError* error = readDateValue(value, date)) {
            return error;
        }
        property.setDate(date);
        return nullptr;
    }
    default:
        return readScalar(value, property);
    }
}

BaseError* readKeyValue(xmlrpc_value* key, xmlrpc_value* member, PropertyValue& property) {
    if (key == nullptr || xmlrpc_value_type(key) != XMLRPC_TYPE_STRING) {
        return makeGetValueError(nullptr);
    }
    std::string name;
    if (BaseError* error = readBytes(key, name)) {
        return error;
    }
    const bool isLong = endsWith(name, kLongSuffix);
    if (isLong) {
        name.resize(name.size() - kLongSuffix.size());
    }
    if (BaseError* error = readPropertyValue(member, property)) {
        return error;
    }
    property.setName(vestrel::fromNarrow(name, vestrel::kEncodingUtf8));
    if (isLong) {
        std::string digits;
        if (member != nullptr && xmlrpc_value_type(member) == XMLRPC_TYPE_STRING) {
            if (BaseError* error = readBytes(member, digits)) {
                return error;
            }
        }
        property.setInt64(std::strtoll(digits.c_str(), nullptr, 10));
    }
    return nullptr;
}

BaseError* readStructValueList(xmlrpc_value* value, vestrel::ValueList& list) {
    if (value == nullptr || xmlrpc_value_type(value) != XMLRPC_TYPE_STRUCT) {
        return nullptr;
    }
    XmlRpcEnv env;
    const int count = xmlrpc_struct_size(env.get(), value);
    for (int index = 0; index < count && !env.faultOccurred(); ++index) {
        xmlrpc_value* key = nullptr;
        xmlrpc_value* member = nullptr;
        xmlrpc_struct_read_member(env.get(), value, static_cast<unsigned>(index), &key, &member);
        if (env.faultOccurred()) {
            break;
        }
        XmlRpcValue keyHolder = XmlRpcValue::adopt(key);
        XmlRpcValue memberHolder = XmlRpcValue::adopt(member);
        PropertyValue property;
        if (BaseError* error = readKeyValue(key, member, property)) {
            return error;
        }
        list.append(property);
    }
    return env.faultOccurred() ? makeGetValueError(env.get()) : nullptr;
}

BaseError* writePropertyValue(const PropertyValue& property, XmlRpcValue& value) {
    XmlRpcEnv env;
    const std::u16string& name = property.getName();
    switch (property.getKind()) {
    case PropertyValue::kBool:
        value = XmlRpcValue::adopt(xmlrpc_bool_new(env.get(), property.getBool()));
        break;
    case PropertyValue::kDouble:
        value = XmlRpcValue::adopt(xmlrpc_double_new(env.get(), property.getDouble()));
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

BaseError* getStructMember(xmlrpc_value* strct, const char* key, PropertyValue& property) {
    property.setNone();
    if (strct == nullptr || xmlrpc_value_type(strct) != XMLRPC_TYPE_STRUCT) {
        return makeBadTypeFoundError(strct == nullptr ? XMLRPC_TYPE_DEAD : xmlrpc_value_type(strct),
                                     XMLRPC_TYPE_STRUCT);
    }
    XmlRpcEnv env;
    xmlrpc_value* member = nullptr;
    xmlrpc_struct_find_value(env.get(), strct, key, &member);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    if (member == nullptr) {
        return makeNoKeyFoundError(vestrel::fromNarrow(key, vestrel::kEncodingAscii));
    }
    XmlRpcValue holder = XmlRpcValue::adopt(member);
    if (BaseError* error = readPropertyValue(member, property)) {
        return error;
    }
    property.setName(vestrel::fromNarrow(key, vestrel::kEncodingAscii));
    return nullptr;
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
