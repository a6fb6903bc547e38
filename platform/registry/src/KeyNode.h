#pragma once

#include "orvane/platform/registry/RegistryTypes.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::registry {

struct ValueEntry {
    std::u16string name;
    std::u16string folded; // the name as it compares
    RegistryValue value;
};

// One key of a hive held in memory: its values in the order they were first
// set, its subkeys ordered by their folded names.
class KeyNode {
public:
    using Children = std::map<std::u16string, std::unique_ptr<KeyNode>>;

    explicit KeyNode(std::u16string name = {}, bool isVolatile = false)
        : name_(std::move(name)), volatile_(isVolatile) {}

    const std::u16string& name() const { return name_; }
    bool isVolatile() const { return volatile_; }

    const Children& children() const { return children_; }
    KeyNode* child(std::u16string_view name) const;
    // Adds a subkey; an existing one of the same folded name is kept.
    KeyNode& addChild(std::unique_ptr<KeyNode> node);
    std::unique_ptr<KeyNode> takeChild(std::u16string_view name);
    void clear();

    const std::vector<ValueEntry>& values() const { return values_; }
    const ValueEntry* findValue(std::u16string_view name) const;
    // Replaces the data of an existing value in place, keeping its position
    // and the case of its name; otherwise appends.
    void setValue(std::u16string_view name, RegistryValue value);
    bool removeValue(std::u16string_view name);

    bool hasVolatileBelow() const;

private:
    std::vector<ValueEntry>::const_iterator valueNamed(std::u16string_view name) const;

    std::u16string name_;
    bool volatile_;
    std::vector<ValueEntry> values_;
    Children children_;
};

// Walks names from a node; null when one is missing.
KeyNode* findNode(KeyNode& from, const std::vector<std::u16string>& path);
const KeyNode* findNode(const KeyNode& from, const std::vector<std::u16string>& path);

} // namespace orvane::platform::registry
