#include "KeyNode.h"

#include "NameFolding.h"

#include <algorithm>

namespace orvane::platform::registry {
KeyNode* KeyNode::child(std::u16string_view name) const {
    auto found = children_.find(foldName(name));
    return found == children_.end() ? nullptr : found->second.get();
}

KeyNode& KeyNode::addChild(std::unique_ptr<KeyNode> node) {
    auto [where, added] = children_.try_emplace(foldName(node->name()), std::move(node));
    return *where->second;
}

std::unique_ptr<KeyNode> KeyNode::takeChild(std::u16string_view name) {
    auto found = children_.find(foldName(name));
    if (found == children_.end()) {
        return nullptr;
    }
    auto node = std::move(found->second);
    children_.erase(found);
    return node;
}

void KeyNode::clear() {
    values_.clear();
    children_.clear();
}

std::vector<ValueEntry>::const_iterator KeyNode::valueNamed(std::u16string_view name) const {
    auto folded = foldName(name);
    return std::find_if(values_.begin(), values_.end(),
                        [&](const ValueEntry& entry) { return entry.folded == folded; });
}

const ValueEntry* KeyNode::findValue(std::u16string_view name) const {
    auto found = valueNamed(name);
    return found == values_.end() ? nullptr : &*found;
}

void KeyNode::setValue(std::u16string_view name, RegistryValue value) {
    auto found = valueNamed(name);
    if (found != values_.end()) {
        values_[static_cast<std::size_t>(found - values_.begin())].value = std::move(value);
        return;
    }
    values_.push_back({std::u16string(name), foldName(name), std::move(value)});
}

bool KeyNode::removeValue(std::u16string_view name) {
    auto found = valueNamed(name);
    if (found == values_.end()) {
        return false;
    }
    values_.erase(found);
    return true;
}

bool KeyNode::hasVolatileBelow() const {
    return std::any_of(children_.begin(), children_.end(), [](const auto& entry) {
        return entry.second->isVolatile() || entry.second->hasVolatileBelow();
    });
}

KeyNode* findNode(KeyNode& from, const std::vector<std::u16string>& path) {
    return const_cast<KeyNode*>(findNode(static_cast<const KeyNode&>(from), path));
}

const KeyNode* findNode(const KeyNode& from, const std::vector<std::u16string>& path) {
    const KeyNode* node = &from;
    for (const auto& name : path) {
        node = node->child(name);
        if (!node) {
            return nullptr;
        }
    }
    return node;
}

} // namespace orvane::platform::registry
