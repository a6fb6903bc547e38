#include "orvane/model/XmlRpcProperty.h"

#include "orvane/model/RPCInterface.h"
#include "orvane/model/RpcError.h"
#include "orvane/model/WireText.h"
#include "orvane/model/XmlRpcCopy.h"
#include "vestrel/TextEncoding.h"

namespace orvane {
namespace {

vestrel::BaseError* readScalar(xmlrpc_value* value, vestrel::PropertyValue& property) {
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
        if (vestrel::BaseError* error = readDoubleValue(value, number)) {
            return error;
        }
        property.setDouble(number);
        break;
    }
    default:
        break;
    }
    return env.faultOccurred() ? makeGetValueError(env.get()) : nullptr;
}

vestrel::BaseError* readLongMember(xmlrpc_value* member, vestrel::PropertyValue& property) {
    if (member == nullptr || xmlrpc_value_type(member) != XMLRPC_TYPE_STRING) {
        property.setInt64(0);
        return nullptr;
    }
    XmlRpcEnv env;
    const std::string text = readXmlRpcBytes(env.get(), member);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    property.setInt64(parseLongText(text));
    return nullptr;
}

} // namespace

vestrel::BaseError* readPropertyValue(xmlrpc_value* value, vestrel::PropertyValue& property) {
    property.setNone();
    if (value == nullptr) {
        return nullptr;
    }
    switch (xmlrpc_value_type(value)) {
    case XMLRPC_TYPE_STRING: {
        std::u16string text;
        if (vestrel::BaseError* error = readStringValue(value, text)) {
            return error;
        }
        property.setString(std::move(text));
        return nullptr;
    }
    case XMLRPC_TYPE_DATETIME: {
        vestrel::DateTime date;
        if (vestrel::BaseError* error = readDateValue(value, date)) {
            return error;
        }
        property.setDate(date);
        return nullptr;
    }
    default:
        return readScalar(value, property);
    }
}

vestrel::BaseError* readKeyValue(xmlrpc_value* key, xmlrpc_value* member,
                                 vestrel::PropertyValue& property) {
    if (key == nullptr || xmlrpc_value_type(key) != XMLRPC_TYPE_STRING) {
        return makeGetValueError(nullptr);
    }
    XmlRpcEnv env;
    std::string name = readXmlRpcBytes(env.get(), key);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    const bool isLong = endsWith(name, kLongSuffix);
    if (isLong) {
        name.resize(name.size() - kLongSuffix.size());
    }
    vestrel::BaseError* error =
        isLong ? readLongMember(member, property) : readPropertyValue(member, property);
    if (error != nullptr) {
        return error;
    }
    property.setName(fromCarriedUtf8(name));
    return nullptr;
}

vestrel::BaseError* readValueList(xmlrpc_value* strct, vestrel::ValueList& list) {
    XmlRpcEnv env;
    const int count = strct == nullptr ? 0 : xmlrpc_struct_size(env.get(), strct);
    for (int i = 0; i < count && !env.faultOccurred(); ++i) {
        // The borrowing accessor leaves the struct's counts untouched.
        xmlrpc_value* key = nullptr;
        xmlrpc_value* member = nullptr;
        xmlrpc_struct_get_key_and_value(env.get(), strct, i, &key, &member);
        if (env.faultOccurred()) {
            break;
        }
        vestrel::PropertyValue value;
        if (vestrel::BaseError* error = readKeyValue(key, member, value)) {
            return error;
        }
        list.append(value);
    }
    return env.faultOccurred() ? makeGetValueError(env.get()) : nullptr;
}

vestrel::BaseError* getStructMember(xmlrpc_value* strct, const char* key,
                                    vestrel::PropertyValue& property) {
    property.setNone();
    if (strct == nullptr || xmlrpc_value_type(strct) != XMLRPC_TYPE_STRUCT) {
        return makeBadTypeFoundError(strct == nullptr ? XMLRPC_TYPE_DEAD : xmlrpc_value_type(strct),
                                     XMLRPC_TYPE_STRUCT);
    }
    xmlrpc_value* member = nullptr;
    if (vestrel::BaseError* error = RPCInterface::getProperty(strct, key, member)) {
        return error;
    }
    if (vestrel::BaseError* error = readPropertyValue(member, property)) {
        return error;
    }
    property.setName(vestrel::fromNarrow(key, vestrel::kEncodingAscii));
    return nullptr;
}

} // namespace orvane
