#include "orvane/platform/registry/RegistryKey.h"

#include "HiveTransaction.h"
#include "KeyNode.h"
#include "ValueBytes.h"
#include "vestrel/TextEncoding.h"

#include <cstring>
#include <iterator>

namespace orvane::platform::registry {
namespace {

using Names = std::vector<std::u16string>;

thread_local std::u16string lastDetail;

bool validKeyName(std::u16string_view name) {
    return !name.empty() && name.size() <= kMaxKeyNameLength &&
           vestrel::toUtf8Strict(name).has_value();
}

bool validValueName(std::u16string_view name) {
    return name.size() <= kMaxValueNameLength && vestrel::toUtf8Strict(name).has_value();
}

// Splits a backslash-separated key path. A trailing backslash is allowed;
// an empty name anywhere else is not.
ErrorCode splitPath(std::u16string_view path, Names& names) {
    names.clear();
    if (!path.empty() && path.back() == u'\\') {
        path.remove_suffix(1);
    }
    while (!path.empty()) {
        auto end = path.find(u'\\');
        auto name = path.substr(0, end);
        if (!validKeyName(name)) {
            return kErrorInvalidParameter;
        }
        names.emplace_back(name);
        path = end == std::u16string_view::npos ? std::u16string_view{} : path.substr(end + 1);
        if (end != std::u16string_view::npos && path.empty()) {
            return kErrorInvalidParameter;
        }
    }
    return kErrorSuccess;
}

bool knownType(ValueType type) {
    switch (type) {
    case ValueType::string:
    case ValueType::binary:
    case ValueType::dword:
    case ValueType::qword:
        return true;
    }
    return false;
}

bool validData(ValueType type, std::size_t size) {
    if (type == ValueType::dword) {
        return size == 4;
    }
    if (type == ValueType::qword) {
        return size == 8;
    }
    return knownType(type);
}

ErrorCode copyData(const RegistryValue& value, ValueType* type, void* data, std::uint32_t* size) {
    if (type) {
        *type = value.type;
    }
    if (!size) {
        return data ? kErrorInvalidParameter : kErrorSuccess;
    }
    std::uint32_t room = *size;
    *size = static_cast<std::uint32_t>(value.data.size());
    if (!data) {
        return kErrorSuccess;
    }
    if (room < value.data.size()) {
        return kErrorMoreData;
    }
    if (!value.data.empty()) { // an empty value's data may be a null pointer
        std::memcpy(data, value.data.data(), value.data.size());
    }
    return kErrorSuccess;
}

Names joined(const Names& first, const Names& second) {
    Names all(first);
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

} // namespace

const std::u16string& lastErrorDetail() {
    return lastDetail;
}

RegistryKey::RegistryKey(std::shared_ptr<const HiveLocations> locations, RootKey root,
                         std::vector<std::u16string> path, Access access)
    : locations_(std::move(locations)), root_(root), path_(std::move(path)), access_(access),
      open_(true) {}

RegistryKey RegistryKey::root(RootKey root) {
    return RegistryKey::root(root, HiveLocations::current());
}

RegistryKey RegistryKey::root(RootKey root, const HiveLocations& locations) {
    return RegistryKey(std::make_shared<const HiveLocations>(locations), root, {}, kKeyAllAccess);
}

void RegistryKey::close() {
    *this = RegistryKey();
}

// Begins one hive transaction for this key; detail of a failure stays for
// lastErrorDetail().
ErrorCode RegistryKey::beginIn(HiveTransaction& transaction) const {
    lastDetail.clear();
    if (auto error = transaction.begin()) {
        lastDetail = transaction.detail();
        return error;
    }
    return kErrorSuccess;
}

// Runs operation on this key's node as the hive is now.
template <class Operation> ErrorCode RegistryKey::readHive(Operation&& operation) const {
    if (!open_) {
        return kErrorInvalidHandle;
    }
    HiveTransaction transaction(root_, *locations_, HiveTransaction::Mode::read);
    if (auto error = beginIn(transaction)) {
        return error;
    }
    const KeyNode* node = findNode(transaction.view(), path_);
    if (!node) {
        return kErrorKeyDeleted;
    }
    return operation(*node, transaction.view());
}

// Runs operation on this key's node inside one hive transaction; the change
// is written only when the operation succeeds.
template <class Operation> ErrorCode RegistryKey::changeHive(Operation&& operation) const {
    if (!open_) {
        return kErrorInvalidHandle;
    }
    HiveTransaction transaction(root_, *locations_, HiveTransaction::Mode::write);
    if (auto error = beginIn(transaction)) {
        return error;
    }
    KeyNode* node = findNode(transaction.tree(), path_);
    if (!node) {
        return kErrorKeyDeleted;
    }
    if (auto error = operation(*node, transaction.tree())) {
        return error;
    }
    return transaction.commit();
}

ErrorCode RegistryKey::open(std::u16string_view subKey, Access access, RegistryKey& result) const {
    Names names;
    if (auto error = splitPath(subKey, names)) {
        return error;
    }
    Names stored = path_;
    auto error = readHive([&](const KeyNode& node, const KeyNode&) {
        const KeyNode* current = &node;
        for (const auto& name : names) {
            current = current->child(name);
            if (!current) {
                return kErrorFileNotFound;
            }
            stored.push_back(current->name());
        }
        return kErrorSuccess;
    });
    if (error) {
        return error;
    }
    result = RegistryKey(locations_, root_, std::move(stored), access);
    return kErrorSuccess;
}

ErrorCode RegistryKey::create(std::u16string_view subKey, KeyOptions options, Access access,
                              RegistryKey& result, Disposition* disposition) const {
    if (open_ && (access_ & kKeyCreateSubKey) == 0) {
        return kErrorAccessDenied;
    }
    bool makeVolatile = options == KeyOptions::isVolatile;
    if (makeVolatile && root_ != RootKey::currentUser) {
        return kErrorInvalidParameter;
    }
    Names names;
    if (auto error = splitPath(subKey, names)) {
        return error;
    }
    if (path_.size() + names.size() > kMaxKeyDepth) {
        return kErrorInvalidParameter;
    }
    Names stored = path_;
    bool created = false;
    auto error = changeHive([&](KeyNode& node, KeyNode&) {
        KeyNode* current = &node;
        for (const auto& name : names) {
            KeyNode* next = current->child(name);
            if (!next) {
                if (current->isVolatile() && !makeVolatile) {
                    return kErrorChildMustBeVolatile;
                }
                next = &current->addChild(std::make_unique<KeyNode>(name, makeVolatile));
                created = true;
            }
            stored.push_back(next->name());
            current = next;
        }
        return kErrorSuccess;
    });
    if (error) {
        return error;
    }
    if (disposition) {
        *disposition = created ? Disposition::createdNewKey : Disposition::openedExistingKey;
    }
    result = RegistryKey(locations_, root_, std::move(stored), access);
    return kErrorSuccess;
}

ErrorCode RegistryKey::deleteKey(std::u16string_view subKey) const {
    Names names;
    if (auto error = splitPath(subKey, names)) {
        return error;
    }
    Names target = joined(path_, names);
    if (target.empty()) {
        return kErrorAccessDenied;
    }
    return changeHive([&](KeyNode&, KeyNode& root) {
        KeyNode* parent = findNode(root, Names(target.begin(), std::prev(target.end())));
        KeyNode* key = parent ? parent->child(target.back()) : nullptr;
        if (!key) {
            return kErrorFileNotFound;
        }
        if (!key->children().empty()) {
            return kErrorAccessDenied;
        }
        parent->takeChild(target.back());
        return kErrorSuccess;
    });
}

ErrorCode RegistryKey::deleteTree(std::u16string_view subKey) const {
    Names names;
    if (auto error = splitPath(subKey, names)) {
        return error;
    }
    return changeHive([&](KeyNode& node, KeyNode&) {
        if (names.empty()) {
            node.clear();
            return kErrorSuccess;
        }
        KeyNode* parent = findNode(node, Names(names.begin(), std::prev(names.end())));
        if (!parent || !parent->takeChild(names.back())) {
            return kErrorFileNotFound;
        }
        return kErrorSuccess;
    });
}

ErrorCode RegistryKey::enumKey(std::uint32_t index, std::u16string& name) const {
    if (open_ && (access_ & kKeyEnumerateSubKeys) == 0) {
        return kErrorAccessDenied;
    }
    return readHive([&](const KeyNode& node, const KeyNode&) {
        if (index >= node.children().size()) {
            return kErrorNoMoreItems;
        }
        name = std::next(node.children().begin(), index)->second->name();
        return kErrorSuccess;
    });
}

ErrorCode RegistryKey::setValue(std::u16string_view name, ValueType type,
                                std::span<const std::uint8_t> data) const {
    if (open_ && (access_ & kKeySetValue) == 0) {
        return kErrorAccessDenied;
    }
    if (!validValueName(name) || !validData(type, data.size())) {
        return kErrorInvalidParameter;
    }
    if (data.size() > kMaxValueSize) {
        return kErrorNotEnoughQuota;
    }
    RegistryValue value{type, std::vector<std::uint8_t>(data.begin(), data.end())};
    return changeHive([&](KeyNode& node, KeyNode&) {
        node.setValue(name, std::move(value));
        return kErrorSuccess;
    });
}

ErrorCode RegistryKey::setString(std::u16string_view name, std::u16string_view text) const {
    return setValue(name, ValueType::string, terminatedUtf16Bytes(text));
}

ErrorCode RegistryKey::setDword(std::u16string_view name, std::uint32_t value) const {
    return setValue(name, ValueType::dword, littleEndianBytes(value, 4));
}

ErrorCode RegistryKey::setQword(std::u16string_view name, std::uint64_t value) const {
    return setValue(name, ValueType::qword, littleEndianBytes(value, 8));
}

ErrorCode RegistryKey::deleteValue(std::u16string_view name) const {
    if (open_ && (access_ & kKeySetValue) == 0) {
        return kErrorAccessDenied;
    }
    return changeHive([&](KeyNode& node, KeyNode&) {
        return node.removeValue(name) ? kErrorSuccess : kErrorFileNotFound;
    });
}

ErrorCode RegistryKey::queryValue(std::u16string_view name, RegistryValue& value) const {
    if (open_ && (access_ & kKeyQueryValue) == 0) {
        return kErrorAccessDenied;
    }
    return readHive([&](const KeyNode& node, const KeyNode&) {
        const ValueEntry* entry = node.findValue(name);
        if (!entry) {
            return kErrorFileNotFound;
        }
        value = entry->value;
        return kErrorSuccess;
    });
}

ErrorCode RegistryKey::queryValue(std::u16string_view name, ValueType* type, void* data,
                                  std::uint32_t* size) const {
    RegistryValue value;
    if (auto error = queryValue(name, value)) {
        return error;
    }
    return copyData(value, type, data, size);
}

ErrorCode RegistryKey::queryTyped(std::u16string_view name, ValueType type,
                                  RegistryValue& value) const {
    if (auto error = queryValue(name, value)) {
        return error;
    }
    return value.type == type ? kErrorSuccess : kErrorUnsupportedType;
}

ErrorCode RegistryKey::getString(std::u16string_view name, std::u16string& text) const {
    RegistryValue value;
    if (auto error = queryTyped(name, ValueType::string, value)) {
        return error;
    }
    text.clear();
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        auto unit = static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    return kErrorSuccess;
}

ErrorCode RegistryKey::getDword(std::u16string_view name, std::uint32_t& number) const {
    RegistryValue value;
    if (auto error = queryTyped(name, ValueType::dword, value)) {
        return error;
    }
    number = static_cast<std::uint32_t>(littleEndian(value.data));
    return kErrorSuccess;
}

ErrorCode RegistryKey::getQword(std::u16string_view name, std::uint64_t& number) const {
    RegistryValue value;
    if (auto error = queryTyped(name, ValueType::qword, value)) {
        return error;
    }
    number = littleEndian(value.data);
    return kErrorSuccess;
}

ErrorCode RegistryKey::findValue(std::uint32_t index, std::u16string& name,
                                 RegistryValue& value) const {
    if (open_ && (access_ & kKeyQueryValue) == 0) {
        return kErrorAccessDenied;
    }
    return readHive([&](const KeyNode& node, const KeyNode&) {
        if (index >= node.values().size()) {
            return kErrorNoMoreItems;
        }
        name = node.values()[index].name;
        value = node.values()[index].value;
        return kErrorSuccess;
    });
}

ErrorCode RegistryKey::enumValue(std::uint32_t index, std::u16string& name,
                                 RegistryValue* value) const {
    RegistryValue found;
    if (auto error = findValue(index, name, found)) {
        return error;
    }
    if (value) {
        *value = std::move(found);
    }
    return kErrorSuccess;
}

ErrorCode RegistryKey::enumValue(std::uint32_t index, char16_t* name, std::uint32_t* nameLength,
                                 ValueType* type, void* data, std::uint32_t* size) const {
    if (!name || !nameLength) {
        return kErrorInvalidParameter;
    }
    std::u16string found;
    RegistryValue value;
    if (auto error = findValue(index, found, value)) {
        return error;
    }
    std::uint32_t room = *nameLength;
    *nameLength = static_cast<std::uint32_t>(found.size());
    if (room < found.size() + 1) {
        return kErrorMoreData;
    }
    std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(char16_t));
    return copyData(value, type, data, size);
}

} // namespace orvane::platform::registry
