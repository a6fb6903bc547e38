#include "orvane/model/RPCInterface.h"

#include "MemberNames.h"
#include "orvane/model/RpcError.h"
#include "orvane/model/WireText.h"
#include "orvane/model/XmlRpcCopy.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

#include <atomic>
#include <cmath>
#include <optional>

namespace orvane {
namespace {

std::atomic<bool> rpcClientStarted{false};

std::u16string wideKey(const char* key) {
    return vestrel::wideFromNarrow(key, vestrel::kEncodingAscii);
}

std::u16string wideKey(const char* key, const char16_t* suffix) {
    return wideKey(key) + suffix;
}

vestrel::BaseError* nullKeyError(const char16_t* function) {
    return vestrel::makeNullParameterError(u"key", function);
}

std::string longKeyOf(const char* key) {
    return std::string(key) + std::string(kLongSuffix);
}

// A member that is not there costs no error: most integers are stored
// without the long form, and a big legend reads one of each message.
bool hasMember(xmlrpc_value* strct, const char* key) {
    if (strct == nullptr) {
        return false;
    }
    XmlRpcEnv env;
    const int has = xmlrpc_struct_has_key(env.get(), strct, key);
    return !env.faultOccurred() && has != 0;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

constexpr const char* kNotWireDouble = "a NaN or infinite double cannot travel in XML-RPC";

XmlRpcValue buildDateValue(xmlrpc_env* env, const vestrel::DateTime& date) {
    if (!isWireDate(date)) {
        xmlrpc_env_set_fault_formatted(env, XMLRPC_TYPE_ERROR,
                                       "date %04d-%02d-%02d %02d:%02d:%02d cannot travel as a "
                                       "dateTime.iso8601 value",
                                       date.year, date.month, date.day, date.hour, date.minute,
                                       date.second);
        return {};
    }
    const xmlrpc_datetime value{static_cast<unsigned>(date.year),
                                static_cast<unsigned>(date.month),
                                static_cast<unsigned>(date.day),
                                static_cast<unsigned>(date.hour),
                                static_cast<unsigned>(date.minute),
                                static_cast<unsigned>(date.second),
                                0};
    return XmlRpcValue::adopt(xmlrpc_datetime_new(env, value));
}

// Reads a scalar member with the library's reader for its type.
template <class Raw, class Value>
vestrel::BaseError* readScalar(xmlrpc_value* member,
                               void (*read)(xmlrpc_env*, const xmlrpc_value*, Raw*), Value& value) {
    XmlRpcEnv env;
    Raw raw{};
    read(env.get(), member, &raw);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    value = static_cast<Value>(raw);
    return nullptr;
}

// Text that every step of the wide path would leave as it is: printable
// ASCII, tab, line feed and CR.
bool isPlainWireAscii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte > 0x7E) {
            return false;
        }
    }
    return true;
}

// The _cr form keeps CR in the value; the serialiser writes it as a
// character reference so it survives the peer's line-end handling.
XmlRpcValue buildCarriedValue(xmlrpc_env* env, const std::optional<std::string>& carried,
                              const char* refusal) {
    if (!carried) {
        xmlrpc_env_set_fault(env, XMLRPC_TYPE_ERROR, refusal);
        return {};
    }
    return XmlRpcValue::adopt(xmlrpc_string_new_lp_cr(env, carried->size(), carried->data()));
}

XmlRpcValue buildStringValue(xmlrpc_env* env, std::u16string_view text) {
    return buildCarriedValue(env, toCarriedUtf8(text),
                             "text holds a lone surrogate, which is no character");
}

} // namespace

vestrel::DateTime dateOf(const xmlrpc_datetime& fields) {
    return vestrel::DateTime(
        static_cast<std::int32_t>(fields.Y), static_cast<std::int32_t>(fields.M),
        static_cast<std::int32_t>(fields.D), static_cast<std::int32_t>(fields.h),
        static_cast<std::int32_t>(fields.m), static_cast<std::int32_t>(fields.s));
}

RPCInterface::RPCInterface(const RPCInterface& other) {
    XmlRpcValue copy;
    if (other.cloneValue(copy) == nullptr) {
        struct_ = std::move(copy);
    }
}

RPCInterface::~RPCInterface() = default;

vestrel::BaseError* RPCInterface::prepareStruct() {
    return nullptr;
}

vestrel::BaseError* RPCInterface::hasKey(const char* key, bool& has) const {
    if (key == nullptr) {
        return nullKeyError(u"RPCInterface::hasKey");
    }
    if (!struct_) {
        has = false;
        return nullptr;
    }
    XmlRpcEnv env;
    const std::string longKey = longKeyOf(key);
    const bool found = xmlrpc_struct_has_key(env.get(), struct_.get(), key) != 0 ||
                       xmlrpc_struct_has_key(env.get(), struct_.get(), longKey.c_str()) != 0;
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    has = found;
    return nullptr;
}

vestrel::BaseError* RPCInterface::getPropertyCount(int& count) const {
    if (!struct_) {
        count = 0;
        return nullptr;
    }
    XmlRpcEnv env;
    const int size = xmlrpc_struct_size(env.get(), struct_.get());
    if (env.faultOccurred()) {
        count = -1;
        return makeGetValueError(env.get());
    }
    count = size;
    return nullptr;
}

vestrel::BaseError* RPCInterface::readMember(int index, xmlrpc_value*& key,
                                             xmlrpc_value*& value) const {
    int count = 0;
    if (vestrel::BaseError* error = getPropertyCount(count)) {
        return error;
    }
    if (!struct_ || index < 0 || index >= count) {
        return makeGetValueError(nullptr);
    }
    XmlRpcEnv env;
    xmlrpc_struct_get_key_and_value(env.get(), struct_.get(), index, &key, &value);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    return nullptr;
}

vestrel::BaseError* RPCInterface::getRawKeyAt(int index, std::string& key) const {
    xmlrpc_value* name = nullptr;
    xmlrpc_value* member = nullptr;
    if (vestrel::BaseError* error = readMember(index, name, member)) {
        return error;
    }
    XmlRpcEnv env;
    const std::string text = readXmlRpcBytes(env.get(), name);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    key = restoreCarriedUtf8(text);
    return nullptr;
}

vestrel::BaseError* RPCInterface::getKeyAt(int index, std::string& key) const {
    std::string raw;
    if (vestrel::BaseError* error = getRawKeyAt(index, raw)) {
        return error;
    }
    if (endsWith(raw, kLongSuffix)) {
        raw.resize(raw.size() - kLongSuffix.size());
    }
    key = std::move(raw);
    return nullptr;
}

vestrel::BaseError* RPCInterface::getTypeAt(int index, xmlrpc_type& type) const {
    std::string raw;
    if (vestrel::BaseError* error = getRawKeyAt(index, raw)) {
        return error;
    }
    xmlrpc_value* name = nullptr;
    xmlrpc_value* member = nullptr;
    if (vestrel::BaseError* error = readMember(index, name, member)) {
        return error;
    }
    const xmlrpc_type found = xmlrpc_value_type(member);
    type = found == XMLRPC_TYPE_STRING && endsWith(raw, kLongSuffix) ? XMLRPC_TYPE_INT : found;
    return nullptr;
}

vestrel::BaseError* RPCInterface::findKey(const char* key, int& index) const {
    int count = 0;
    if (vestrel::BaseError* error = getPropertyCount(count)) {
        return error;
    }
    const std::string_view wanted = key == nullptr ? std::string_view() : std::string_view(key);
    for (int i = 0; i < count; ++i) {
        std::string raw;
        if (vestrel::BaseError* error = getRawKeyAt(i, raw)) {
            return error;
        }
        std::string_view name = raw;
        if (endsWith(name, kLongSuffix)) {
            name.remove_suffix(kLongSuffix.size());
        }
        if (key != nullptr && name == wanted) {
            index = i;
            return nullptr;
        }
    }
    index = -1;
    return nullptr;
}

vestrel::BaseError* RPCInterface::getProperty(xmlrpc_value* strct, const char* key,
                                              xmlrpc_value*& value) {
    if (key == nullptr) {
        return nullKeyError(u"RPCInterface::getProperty");
    }
    if (strct == nullptr) {
        value = nullptr;
        return makeNoKeyFoundError(wideKey(key));
    }
    XmlRpcEnv env;
    xmlrpc_value* found = nullptr;
    xmlrpc_struct_find_value(env.get(), strct, key, &found);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    if (found == nullptr) {
        return makeNoKeyFoundError(wideKey(key));
    }
    // The struct keeps the member alive; the caller only borrows it.
    xmlrpc_DECREF(found);
    value = found;
    return nullptr;
}

vestrel::BaseError* RPCInterface::getMemberProperty(const char* key, xmlrpc_value*& value) const {
    return getProperty(struct_.get(), key, value);
}

vestrel::BaseError* RPCInterface::readTypedMember(const char* key, xmlrpc_type expected,
                                                  xmlrpc_value*& value) const {
    xmlrpc_value* member = nullptr;
    if (vestrel::BaseError* error = getMemberProperty(key, member)) {
        return error;
    }
    const xmlrpc_type found = xmlrpc_value_type(member);
    if (found != expected) {
        return makeBadTypeFoundError(found, expected);
    }
    value = member;
    return nullptr;
}

vestrel::BaseError* RPCInterface::getInt64Property(const char* key, std::int64_t& value) const {
    if (key == nullptr) {
        return nullKeyError(u"RPCInterface::getProperty");
    }
    xmlrpc_value* member = nullptr;
    const std::string longKey = longKeyOf(key);
    if (hasMember(struct_.get(), longKey.c_str())) {
        if (vestrel::BaseError* error = getMemberProperty(longKey.c_str(), member)) {
            return error;
        }
    } else if (vestrel::BaseError* plain = readTypedMember(key, XMLRPC_TYPE_INT, member)) {
        return plain;
    }
    const xmlrpc_type type = xmlrpc_value_type(member);
    if (type == XMLRPC_TYPE_INT) {
        return readScalar(member, xmlrpc_read_int, value);
    }
    if (type == XMLRPC_TYPE_STRING) {
        XmlRpcEnv env;
        const std::string text = readXmlRpcBytes(env.get(), member);
        if (env.faultOccurred()) {
            return makeGetValueError(env.get());
        }
        value = parseLongText(text);
        return nullptr;
    }
    return makeBadTypeFoundError(type, XMLRPC_TYPE_INT);
}

vestrel::BaseError* RPCInterface::getBoolProperty(const char* key, bool& value) const {
    xmlrpc_value* member = nullptr;
    if (vestrel::BaseError* error = readTypedMember(key, XMLRPC_TYPE_BOOL, member)) {
        return error;
    }
    return readScalar(member, xmlrpc_read_bool, value);
}

vestrel::BaseError* RPCInterface::getStringProperty(const char* key, std::u16string& value) const {
    xmlrpc_value* member = nullptr;
    if (vestrel::BaseError* error = readTypedMember(key, XMLRPC_TYPE_STRING, member)) {
        return error;
    }
    return readStringValue(member, value);
}

vestrel::BaseError* RPCInterface::getDoubleProperty(const char* key, double& value) const {
    xmlrpc_value* member = nullptr;
    if (vestrel::BaseError* error = readTypedMember(key, XMLRPC_TYPE_DOUBLE, member)) {
        return error;
    }
    return readScalar(member, xmlrpc_read_double, value);
}

vestrel::BaseError* RPCInterface::getDateProperty(const char* key, vestrel::DateTime& value) const {
    xmlrpc_value* member = nullptr;
    if (vestrel::BaseError* error = readTypedMember(key, XMLRPC_TYPE_DATETIME, member)) {
        return error;
    }
    return readDateValue(member, value);
}

vestrel::BaseError* RPCInterface::setProperty(const char* key, xmlrpc_value* value) {
    if (key == nullptr) {
        return nullKeyError(u"RPCInterface::setProperty");
    }
    if (value == nullptr) {
        return makeSetValueError(nullptr);
    }
    XmlRpcEnv env;
    // A new struct joins the bag only once the member is in it, so a
    // failure leaves the bag as it was.
    XmlRpcValue target = struct_ ? struct_ : XmlRpcValue::adopt(xmlrpc_struct_new(env.get()));
    const XmlRpcValue name = env.faultOccurred() ? XmlRpcValue() : memberNameValue(env.get(), key);
    if (!env.faultOccurred()) {
        xmlrpc_struct_set_value_v(env.get(), target.get(), name.get(), value);
    }
    if (env.faultOccurred()) {
        return makeSetValueError(env.get());
    }
    struct_ = std::move(target);
    return nullptr;
}

vestrel::BaseError* RPCInterface::storeBuilt(const char* key, const char* memberName,
                                             const char16_t* kindSuffix, XmlRpcEnv& env,
                                             const XmlRpcValue& member) {
    if (env.faultOccurred()) {
        return makeBuildValueError(wideKey(key, kindSuffix), env.get());
    }
    return setProperty(memberName, member.get());
}

vestrel::BaseError* RPCInterface::setLongProperty(const char* key, std::int32_t value) {
    XmlRpcEnv env;
    XmlRpcValue member = XmlRpcValue::adopt(xmlrpc_int_new(env.get(), value));
    return storeBuilt(key, key, u" (long)", env, member);
}

vestrel::BaseError* RPCInterface::setInt64Property(const char* key, std::int64_t value) {
    if (key == nullptr) {
        return nullKeyError(u"RPCInterface::setProperty");
    }
    char digits[32];
    vestrel::int64ToDecimal(value, digits, sizeof digits);
    XmlRpcEnv env;
    XmlRpcValue member = XmlRpcValue::adopt(xmlrpc_string_new(env.get(), digits));
    return storeBuilt(key, longKeyOf(key).c_str(), u" (int64)", env, member);
}

vestrel::BaseError* RPCInterface::setBoolProperty(const char* key, bool value) {
    XmlRpcEnv env;
    XmlRpcValue member = XmlRpcValue::adopt(xmlrpc_bool_new(env.get(), value ? 1 : 0));
    return storeBuilt(key, key, u" (bool)", env, member);
}

vestrel::BaseError* RPCInterface::setDoubleProperty(const char* key, double value) {
    XmlRpcEnv env;
    XmlRpcValue member = buildDoubleValue(env.get(), value);
    return storeBuilt(key, key, u" (double)", env, member);
}

vestrel::BaseError* RPCInterface::setStringProperty(const char* key, std::u16string_view value) {
    XmlRpcValue member;
    if (vestrel::BaseError* error = newStringValue(value, member)) {
        return error;
    }
    return setProperty(key, member.get());
}

vestrel::BaseError* RPCInterface::setUtf8StringProperty(const char* key, std::string_view utf8) {
    XmlRpcEnv env;
    XmlRpcValue member =
        isPlainWireAscii(utf8)
            ? XmlRpcValue::adopt(xmlrpc_string_new_lp_cr(env.get(), utf8.size(), utf8.data()))
            : buildCarriedValue(env.get(), utf8ToCarriedUtf8(utf8),
                                "text is not well-formed UTF-8");
    if (env.faultOccurred()) {
        return makeBuildValueError(u"unistring", env.get());
    }
    return setProperty(key, member.get());
}

vestrel::BaseError* RPCInterface::setDateProperty(const char* key, const vestrel::DateTime& value) {
    XmlRpcEnv env;
    XmlRpcValue member = buildDateValue(env.get(), value);
    return storeBuilt(key, key, u" (date)", env, member);
}

vestrel::BaseError* RPCInterface::getStruct(XmlRpcValue& strct) {
    if (vestrel::BaseError* error = prepareStruct()) {
        return error;
    }
    if (struct_) {
        strct = struct_;
        return nullptr;
    }
    XmlRpcEnv env;
    XmlRpcValue empty = XmlRpcValue::adopt(xmlrpc_struct_new(env.get()));
    if (env.faultOccurred()) {
        return makeBuildValueError(u"empty", env.get());
    }
    strct = std::move(empty);
    return nullptr;
}

vestrel::BaseError* RPCInterface::setStruct(xmlrpc_value* strct) {
    if (strct == nullptr) {
        struct_.reset();
        return nullptr;
    }
    const xmlrpc_type type = xmlrpc_value_type(strct);
    if (type != XMLRPC_TYPE_STRUCT) {
        return makeBadTypeFoundError(type, XMLRPC_TYPE_STRUCT);
    }
    if (!isWireValue(strct)) {
        XmlRpcEnv env;
        xmlrpc_env_set_fault(env.get(), XMLRPC_TYPE_ERROR,
                             "struct holds a NaN or infinite double or a date that cannot "
                             "travel in XML-RPC");
        return makeSetValueError(env.get());
    }
    struct_ = XmlRpcValue::share(strct);
    return nullptr;
}

vestrel::BaseError* RPCInterface::cloneValue(XmlRpcValue& copy) const {
    if (!struct_) {
        copy.reset();
        return nullptr;
    }
    XmlRpcEnv env;
    XmlRpcValue result = copyXmlRpcValue(env.get(), struct_.get());
    if (env.faultOccurred()) {
        copy.reset();
        return makeBuildValueError(u"clone destination", env.get());
    }
    copy = std::move(result);
    return nullptr;
}

vestrel::BaseError* newStringValue(std::u16string_view text, XmlRpcValue& value) {
    XmlRpcEnv env;
    XmlRpcValue result = buildStringValue(env.get(), text);
    if (env.faultOccurred()) {
        return makeBuildValueError(u"unistring", env.get());
    }
    value = std::move(result);
    return nullptr;
}

vestrel::BaseError* newDateValue(const vestrel::DateTime& date, XmlRpcValue& value) {
    XmlRpcEnv env;
    XmlRpcValue result = buildDateValue(env.get(), date);
    if (env.faultOccurred()) {
        return makeBuildValueError(u"date", env.get());
    }
    value = std::move(result);
    return nullptr;
}

vestrel::BaseError* readStringValue(xmlrpc_value* value, std::u16string& text) {
    XmlRpcEnv env;
    const std::string bytes = readXmlRpcBytes(env.get(), value);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    if (bytes.find('\0') != std::string::npos) {
        xmlrpc_env_set_fault(env.get(), XMLRPC_TYPE_ERROR, "string value holds a NUL character");
        return makeGetValueError(env.get());
    }
    text = fromCarriedUtf8(bytes);
    return nullptr;
}

vestrel::BaseError* readDateValue(xmlrpc_value* value, vestrel::DateTime& date) {
    XmlRpcEnv env;
    xmlrpc_datetime fields{};
    // The broken-down reader is exact; the library's text reader goes
    // through time_t and moves years beyond 2038.
    xmlrpc_read_datetime(env.get(), value, &fields);
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    const vestrel::DateTime read = dateOf(fields);
    if (!isWireDate(read)) {
        xmlrpc_env_set_fault_formatted(env.get(), XMLRPC_TYPE_ERROR,
                                       "date %04d-%02d-%02d cannot travel as a dateTime.iso8601 "
                                       "value",
                                       read.year, read.month, read.day);
        return makeGetValueError(env.get());
    }
    date = read;
    return nullptr;
}

vestrel::BaseError* readDoubleValue(xmlrpc_value* value, double& number) {
    XmlRpcEnv env;
    double read = 0.0;
    xmlrpc_read_double(env.get(), value, &read);
    if (!env.faultOccurred() && !std::isfinite(read)) {
        xmlrpc_env_set_fault(env.get(), XMLRPC_TYPE_ERROR, kNotWireDouble);
    }
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    number = read;
    return nullptr;
}

XmlRpcValue buildDoubleValue(xmlrpc_env* env, double number) {
    if (!std::isfinite(number)) {
        xmlrpc_env_set_fault(env, XMLRPC_TYPE_ERROR, kNotWireDouble);
        return {};
    }
    return XmlRpcValue::adopt(xmlrpc_double_new(env, number));
}

std::int64_t parseLongText(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    return start == std::string_view::npos ? 0 : vestrel::parseInt64(text.substr(start));
}

bool isWireDate(const vestrel::DateTime& date) {
    if (date.year < 1000 || date.year > 9999 || date.month < 1 || date.month > 12) {
        return false;
    }
    if (date.day < 1 || date.day > daysInMonth(date.year, date.month)) {
        return false;
    }
    return date.hour >= 0 && date.hour <= 23 && date.minute >= 0 && date.minute <= 59 &&
           date.second >= 0 && date.second <= 59;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

void initRpcClient() {
    rpcClientStarted.store(true);
}

vestrel::BaseError* checkRpcClient() {
    return rpcClientStarted.load() ? nullptr : makeClientNotInitError();
}

} // namespace orvane
