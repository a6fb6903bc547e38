#pragma once

#include "vestrel/PropertyValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

// An ordered list of named values. Names compare exactly (UTF-16 units,
// case-sensitive); set() and setString() never create a second value of a
// name, and look-ups by name find the first.
class ValueList {
public:
    void append(const PropertyValue& value);
    // Assigns to the first value of the same name, else appends.
    void set(const PropertyValue& value);
    void setString(std::u16string_view name, std::u16string value);

    bool contains(std::u16string_view name) const;
    // -1 when absent.
    int indexOf(std::u16string_view name) const;
    int size() const { return static_cast<int>(values_.size()); }
    bool empty() const { return values_.empty(); }

    // A bad index or an absent name gives an empty value (kind none, empty
    // name). Writing through the one that at() and find() hand out for a
    // miss changes no list and no later miss.
    PropertyValue& at(int index);
    const PropertyValue& itemAt(int index) const;
    PropertyValue& find(std::u16string_view name);
    const PropertyValue& findConst(std::u16string_view name) const;

    // False, and nothing changes, for a bad index or an absent name.
    bool removeAt(int index);
    bool remove(std::u16string_view name);

    // One line per value (name => value), each after indent blanks, joined
    // by ",\n"; an empty list gives an empty text.
    std::u16string toText(int indent) const;

    std::vector<PropertyValue>::const_iterator begin() const { return values_.begin(); }
    std::vector<PropertyValue>::const_iterator end() const { return values_.end(); }

private:
    bool validIndex(int index) const { return index >= 0 && index < size(); }

    std::vector<PropertyValue> values_;
};

} // namespace vestrel
