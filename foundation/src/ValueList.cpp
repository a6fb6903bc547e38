#include "vestrel/ValueList.h"

#include <algorithm>

namespace vestrel {

namespace {

const PropertyValue& sharedEmptyValue() {
    static const PropertyValue empty;
    return empty;
}

// What the changeable look-ups hand out for a miss: reset on every miss, so
// a write through it reaches neither a list nor the next miss. One per
// thread, because lists are used on many threads.
PropertyValue& scratchEmptyValue() {
    thread_local PropertyValue scratch;
    scratch = sharedEmptyValue();
    return scratch;
}

} // namespace

void ValueList::append(const PropertyValue& value) {
    values_.push_back(value);
}

void ValueList::set(const PropertyValue& value) {
    const int index = indexOf(value.getName());
    if (index < 0) {
        append(value);
        return;
    }
    values_[index] = value;
}

void ValueList::setString(std::u16string_view name, std::u16string value) {
    PropertyValue entry;
    entry.setName(std::u16string(name));
    entry.setString(std::move(value));
    set(entry);
}

bool ValueList::contains(std::u16string_view name) const {
    return indexOf(name) >= 0;
}

int ValueList::indexOf(std::u16string_view name) const {
    auto found = std::find_if(values_.begin(), values_.end(), [name](const PropertyValue& value) {
        return value.getName() == name;
    });
    return found == values_.end() ? -1 : static_cast<int>(found - values_.begin());
}

PropertyValue& ValueList::at(int index) {
    return validIndex(index) ? values_[index] : scratchEmptyValue();
}

const PropertyValue& ValueList::itemAt(int index) const {
    return validIndex(index) ? values_[index] : sharedEmptyValue();
}

PropertyValue& ValueList::find(std::u16string_view name) {
    return at(indexOf(name));
}

const PropertyValue& ValueList::findConst(std::u16string_view name) const {
    return itemAt(indexOf(name));
}

bool ValueList::removeAt(int index) {
    if (!validIndex(index)) {
        return false;
    }
    values_.erase(values_.begin() + index);
    return true;
}

bool ValueList::remove(std::u16string_view name) {
    return removeAt(indexOf(name));
}

std::u16string ValueList::toText(int indent) const {
    const std::u16string margin(indent > 0 ? indent : 0, u' ');
    std::u16string text;
    for (const auto& value : values_) {
        if (!text.empty()) {
            text += u",\n";
        }
        text += margin + value.toText();
    }
    return text;
}

} // namespace vestrel
