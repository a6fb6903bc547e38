#pragma once

#include "vestrel/DateTime.h"

#include <cstdint>
#include <string>

namespace vestrel {

// A name with a typed value. A plain value type: copied, never shared.
class PropertyValue {
public:
    // The kind numbers travel to other components and stay fixed.
    enum Kind : std::int32_t {
        kNone = 0,
        kBool = 1,
        kInt64 = 2,
        kDouble = 3,
        kString = 4,
        kDate = 5,
    };

    PropertyValue() = default;
    PropertyValue(const PropertyValue& other);
    PropertyValue& operator=(const PropertyValue& other);
    // Makes the value a string (kind 4); the name is untouched.
    PropertyValue& operator=(std::u16string text);

    std::int32_t getKind() const { return kind_; }
    const std::u16string& getName() const { return name_; }
    void setName(std::u16string name) { name_ = std::move(name); }

    // Each setter changes the kind and the value, never the name.
    void setNone();
    void setBool(bool value);
    void setInt64(std::int64_t value);
    void setDouble(double value);
    void setString(std::u16string value);
    void setDate(const DateTime& value);

    // Each getter answers the value of its own kind, or the zero value of
    // that type when the value holds another kind.
    bool getBool() const;
    std::int64_t getInt64() const;
    double getDouble() const;
    std::u16string getString() const;
    DateTime getDate() const;

    // "n/a", "true"/"false", the decimal integer, "<floating point value>",
    // the string unchanged, or the 17-character date.
    std::u16string valueText() const;
    // name => value, a string value in double quotes.
    std::u16string toText() const;

private:
    void changeKind(Kind kind);

    Kind kind_ = kNone;
    std::u16string name_;
    bool bool_ = false;
    std::int64_t int64_ = 0;
    double double_ = 0.0;
    std::u16string string_;
    DateTime date_;
};

} // namespace vestrel
