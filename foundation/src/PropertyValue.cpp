#include "vestrel/PropertyValue.h"

#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

namespace vestrel {

PropertyValue::PropertyValue(const PropertyValue& other) {
    *this = other;
}

PropertyValue& PropertyValue::operator=(const PropertyValue& other) {
    if (this == &other) {
        return *this;
    }
    name_ = other.name_;
    switch (other.kind_) {
    case kNone:
        setNone();
        break;
    case kBool:
        setBool(other.bool_);
        break;
    case kInt64:
        setInt64(other.int64_);
        break;
    case kDouble:
        setDouble(other.double_);
        break;
    case kString:
        setString(other.string_);
        break;
    case kDate:
        setDate(other.date_);
        break;
    }
    return *this;
}

PropertyValue& PropertyValue::operator=(std::u16string text) {
    setString(std::move(text));
    return *this;
}

void PropertyValue::changeKind(Kind kind) {
    if (kind_ == kString && kind != kString) {
        string_.clear();
    }
    kind_ = kind;
}

void PropertyValue::setNone() {
    changeKind(kNone);
}

void PropertyValue::setBool(bool value) {
    changeKind(kBool);
    bool_ = value;
}

void PropertyValue::setInt64(std::int64_t value) {
    changeKind(kInt64);
    int64_ = value;
}

void PropertyValue::setDouble(double value) {
    changeKind(kDouble);
    double_ = value;
}

void PropertyValue::setString(std::u16string value) {
    changeKind(kString);
    string_ = std::move(value);
}

void PropertyValue::setDate(const DateTime& value) {
    changeKind(kDate);
    date_ = value;
}

bool PropertyValue::getBool() const {
    return kind_ == kBool && bool_;
}

std::int64_t PropertyValue::getInt64() const {
    return kind_ == kInt64 ? int64_ : 0;
}

double PropertyValue::getDouble() const {
    return kind_ == kDouble ? double_ : 0.0;
}

std::u16string PropertyValue::getString() const {
    return kind_ == kString ? string_ : std::u16string();
}

DateTime PropertyValue::getDate() const {
    return kind_ == kDate ? date_ : DateTime();
}

std::u16string PropertyValue::valueText() const {
    switch (kind_) {
    case kNone:
        return u"n/a";
    case kBool:
        return bool_ ? u"true" : u"false";
    case kInt64:
        return wideFromInt64(int64_);
    case kDouble:
        return u"<floating point value>";
    case kString:
        return string_;
    case kDate:
        return fromNarrow(date_.format(), kEncodingAscii);
    }
    return {};
}

std::u16string PropertyValue::toText() const {
    std::u16string text = name_ + u" => ";
    if (kind_ == kString) {
        return text + u"\"" + string_ + u"\"";
    }
    return text + valueText();
}

} // namespace vestrel
