#include "orvane/model/BaseNoun.h"

#include "orvane/model/RpcError.h"
#include "orvane/model/XmlRpcProperty.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

#include <new>

namespace orvane {
namespace {

NounPropertyType nounTypeOf(xmlrpc_type type) {
    switch (type) {
    case XMLRPC_TYPE_INT:
        return kNounPropertyInteger;
    case XMLRPC_TYPE_BOOL:
        return kNounPropertyBoolean;
    case XMLRPC_TYPE_STRING:
        return kNounPropertyString;
    case XMLRPC_TYPE_DOUBLE:
        return kNounPropertyDouble;
    case XMLRPC_TYPE_DATETIME:
        return kNounPropertyDate;
    default:
        return kNounPropertyNone;
    }
}

// Keys are ASCII; a control character (other than TAB, LF and CR) would
// make every later call that carries the noun fail, so it is substituted
// like any other character that ASCII lacks.
std::string asciiKey(const std::u16string& name) {
    std::string key = vestrel::toNarrow(name, vestrel::kEncodingAscii);
    for (char& c : key) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            c = '?';
        }
    }
    return key;
}

// A typed read that never fails: the fallback when the noun lacks the
// property or the read fails.
template <class Value, class Read>
Value readOrDefault(const BaseNoun& noun, const char* key, Value fallback, Read read) {
    Value value = fallback;
    if (!noun.hasProperty(key) || read(value) != nullptr) {
        return fallback;
    }
    return value;
}

} // namespace

BaseNoun::BaseNoun() : ReferenceCount(1, 1) {
    stampType(kClassName);
}

// A copy is a new object with references of its own, never the original's.
// NOLINTNEXTLINE(bugprone-copy-constructor-init)
BaseNoun::BaseNoun(const BaseNoun& other) : ReferenceCount(1, 1), RPCInterface(other) {}

BaseNoun::~BaseNoun() = default;

std::u16string BaseNoun::getClassName() const {
    return kClassName;
}

bool BaseNoun::isClass(std::u16string_view className) const {
    return className == kClassName;
}

BaseNoun* BaseNoun::clone() const {
    auto* copy = new (std::nothrow) BaseNoun(*this);
    if (copy != nullptr) {
        copy->autorelease();
    }
    return copy;
}

bool BaseNoun::hasProperty(const char* key) const {
    bool has = false;
    return hasKey(key, has) == nullptr && has;
}

int BaseNoun::getPropertyCount() const {
    int count = 0;
    return RPCInterface::getPropertyCount(count) == nullptr ? count : 0;
}

NounPropertyType BaseNoun::getPropertyType(const char* key) const {
    return getPropertyTypeAt(findProperty(key));
}

NounPropertyType BaseNoun::getPropertyTypeAt(int index) const {
    xmlrpc_type type = XMLRPC_TYPE_DEAD;
    return getTypeAt(index, type) == nullptr ? nounTypeOf(type) : kNounPropertyNone;
}

std::string BaseNoun::getPropertyKeyAt(int index) const {
    std::string key;
    return getKeyAt(index, key) == nullptr ? key : std::string();
}

int BaseNoun::findProperty(const char* key) const {
    int index = -1;
    return findKey(key, index) == nullptr ? index : -1;
}

bool BaseNoun::getBoolProperty(const char* key) const {
    return readOrDefault<bool>(*this, key, false,
                               [&](bool& value) { return getBoolProperty(key, value); });
}

vestrel::BaseError* BaseNoun::setBoolProperty(const char* key, bool value) {
    return RPCInterface::setBoolProperty(key, value);
}

std::int64_t BaseNoun::getInt64Property(const char* key) const {
    return readOrDefault<std::int64_t>(
        *this, key, -1, [&](std::int64_t& value) { return getInt64Property(key, value); });
}

vestrel::BaseError* BaseNoun::setInt64Property(const char* key, std::int64_t value) {
    return RPCInterface::setInt64Property(key, value);
}

double BaseNoun::getDoubleProperty(const char* key) const {
    return readOrDefault<double>(*this, key, -1.0,
                                 [&](double& value) { return getDoubleProperty(key, value); });
}

vestrel::BaseError* BaseNoun::setDoubleProperty(const char* key, double value) {
    return RPCInterface::setDoubleProperty(key, value);
}

std::u16string BaseNoun::getStringProperty(const char* key) const {
    return readOrDefault<std::u16string>(
        *this, key, {}, [&](std::u16string& value) { return getStringProperty(key, value); });
}

vestrel::BaseError* BaseNoun::setStringProperty(const char* key, std::u16string_view value) {
    return RPCInterface::setStringProperty(key, value);
}

vestrel::DateTime BaseNoun::getDateProperty(const char* key) const {
    return readOrDefault<vestrel::DateTime>(
        *this, key, {}, [&](vestrel::DateTime& value) { return getDateProperty(key, value); });
}

vestrel::BaseError* BaseNoun::setDateProperty(const char* key, const vestrel::DateTime& value) {
    return RPCInterface::setDateProperty(key, value);
}

std::int32_t BaseNoun::getIntProperty(const char* key) const {
    if (!hasProperty(key)) {
        return 0;
    }
    const std::int64_t value = getInt64Property(key);
    return value == -1 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

vestrel::BaseError* BaseNoun::setIntProperty(const char* key, std::int32_t value) {
    return setInt64Property(key, static_cast<std::int64_t>(static_cast<std::uint32_t>(value)));
}

vestrel::ValueList BaseNoun::getProperties() {
    vestrel::ValueList list;
    XmlRpcValue strct;
    if (getStruct(strct) == nullptr) {
        readValueList(strct.get(), list);
    }
    return list;
}

vestrel::BaseError* BaseNoun::setProperties(const vestrel::ValueList& values) {
    for (const vestrel::PropertyValue& value : values) {
        setPropertyValue(value);
    }
    return nullptr;
}

vestrel::PropertyValue BaseNoun::getPropertyValue(const char* key) const {
    vestrel::PropertyValue value;
    value.setName(vestrel::wideFromNarrow(key, vestrel::kEncodingAscii));
    switch (getPropertyType(key)) {
    case kNounPropertyInteger:
        value.setInt64(getInt64Property(key));
        break;
    case kNounPropertyBoolean:
        value.setBool(getBoolProperty(key));
        break;
    case kNounPropertyString:
        value.setString(getStringProperty(key));
        break;
    case kNounPropertyDouble:
        value.setDouble(getDoubleProperty(key));
        break;
    case kNounPropertyDate:
        value.setDate(getDateProperty(key));
        break;
    default:
        break;
    }
    return value;
}

vestrel::BaseError* BaseNoun::setPropertyValue(const vestrel::PropertyValue& value) {
    const std::string key = asciiKey(value.getName());
    switch (value.getKind()) {
    case vestrel::PropertyValue::kBool:
        setBoolProperty(key.c_str(), value.getBool());
        break;
    case vestrel::PropertyValue::kInt64:
        setInt64Property(key.c_str(), value.getInt64());
        break;
    case vestrel::PropertyValue::kDouble:
        setDoubleProperty(key.c_str(), value.getDouble());
        break;
    case vestrel::PropertyValue::kString:
        setStringProperty(key.c_str(), value.getString());
        break;
    case vestrel::PropertyValue::kDate:
        setDateProperty(key.c_str(), value.getDate());
        break;
    default:
        break;
    }
    return nullptr;
}

std::u16string BaseNoun::dump() {
    return dumpTitle() + getProperties().toText(2) + u"\n}";
}

bool BaseNoun::isSameNoun(const BaseNoun* other) const {
    if (other == nullptr) {
        return false;
    }
    if (other == this) {
        return true;
    }
    if (hasURL() && other->hasURL()) {
        return getURL() == other->getURL();
    }
    if (hasName() && other->hasName()) {
        return getName() == other->getName();
    }
    return false;
}

void BaseNoun::releaseAll(NounVector& nouns) {
    for (BaseNoun* noun : nouns) {
        noun->dropReference();
    }
    nouns.clear();
    nouns.shrink_to_fit();
}

void BaseNoun::stampType(std::u16string_view className) {
    std::u16string chain(className);
    if (hasType()) {
        chain += u';';
        chain += getType();
    }
    setType(chain);
}

} // namespace orvane
