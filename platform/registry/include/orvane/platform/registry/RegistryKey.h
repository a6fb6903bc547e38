#pragma once

#include "orvane/platform/registry/HiveLocations.h"
#include "orvane/platform/registry/RegistryTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::registry {

class HiveTransaction;

// A handle to one registry key. Keys live in hive files (one file per hive;
// names are data inside it, never file names). Every operation sees the hive
// as it is on disk (a read parses it again only when its file changed), and
// every change re-reads it and is written under a lock, through a temporary
// file that replaces the hive: several processes may use the same keys at
// once. Key and value names compare without regard to case and keep the case
// they were created with. A key path is a list of names separated by
// backslashes.
//
// The handle names its key by path: when the key is deleted, operations on
// the handle answer kErrorKeyDeleted.
class RegistryKey {
public:
    // A closed handle.
    RegistryKey() = default;

    // The root of a hive, with full access, in the folders of
    // HiveLocations::current() or of the given locations.
    static RegistryKey root(RootKey root);
    static RegistryKey root(RootKey root, const HiveLocations& locations);

    bool isOpen() const { return open_; }
    void close();
    RootKey rootKey() const { return root_; }
    // The names from the root to this key, as stored.
    const std::vector<std::u16string>& path() const { return path_; }

    // Opens an existing key below this one (an empty path opens this key).
    ErrorCode open(std::u16string_view subKey, Access access, RegistryKey& result) const;
    // Opens a key below this one, creating it and any missing key on its path.
    // Keys created below a volatile key must be volatile too; the option of an
    // existing key does not change. Volatile keys exist in HKEY_CURRENT_USER
    // only.
    ErrorCode create(std::u16string_view subKey, KeyOptions options, Access access,
                     RegistryKey& result, Disposition* disposition = nullptr) const;
    // Deletes a key that has no subkeys (an empty path: this key).
    ErrorCode deleteKey(std::u16string_view subKey) const;
    // Deletes a key with everything below it; an empty path empties this key
    // of its subkeys and values.
    ErrorCode deleteTree(std::u16string_view subKey) const;
    // The subkey at index, in the order of their names (case folded).
    ErrorCode enumKey(std::uint32_t index, std::u16string& name) const;

    ErrorCode setValue(std::u16string_view name, ValueType type,
                       std::span<const std::uint8_t> data) const;
    // Stores the text with its terminating zero, as the Windows callers do.
    ErrorCode setString(std::u16string_view name, std::u16string_view text) const;
    ErrorCode setDword(std::u16string_view name, std::uint32_t value) const;
    ErrorCode setQword(std::u16string_view name, std::uint64_t value) const;
    ErrorCode deleteValue(std::u16string_view name) const;

    ErrorCode queryValue(std::u16string_view name, RegistryValue& value) const;
    // The Windows shape: size holds the room in data and receives the size of
    // the value; with data null only the size is answered; with too little
    // room the answer is kErrorMoreData. type may be null.
    ErrorCode queryValue(std::u16string_view name, ValueType* type, void* data,
                         std::uint32_t* size) const;
    // Typed reads; a value of another type gives kErrorUnsupportedType. A
    // string ends at its first zero character.
    ErrorCode getString(std::u16string_view name, std::u16string& text) const;
    ErrorCode getDword(std::u16string_view name, std::uint32_t& number) const;
    ErrorCode getQword(std::u16string_view name, std::uint64_t& number) const;

    // The value at index, in the order the values were first set.
    ErrorCode enumValue(std::uint32_t index, std::u16string& name, RegistryValue* value) const;
    // The Windows shape: nameLength holds the room in name in characters,
    // counting the terminating zero, and receives the length without it; data
    // and size as in queryValue. Either buffer too small gives kErrorMoreData.
    ErrorCode enumValue(std::uint32_t index, char16_t* name, std::uint32_t* nameLength,
                        ValueType* type, void* data, std::uint32_t* size) const;

private:
    ErrorCode beginIn(HiveTransaction& transaction) const;
    template <class Operation> ErrorCode readHive(Operation&& operation) const;
    template <class Operation> ErrorCode changeHive(Operation&& operation) const;
    ErrorCode queryTyped(std::u16string_view name, ValueType type, RegistryValue& value) const;
    ErrorCode findValue(std::uint32_t index, std::u16string& name, RegistryValue& value) const;

    RegistryKey(std::shared_ptr<const HiveLocations> locations, RootKey root,
                std::vector<std::u16string> path, Access access);

    std::shared_ptr<const HiveLocations> locations_;
    RootKey root_ = RootKey::currentUser;
    std::vector<std::u16string> path_;
    Access access_ = 0;
    bool open_ = false;
};

// What the last failed operation of this thread had to say beyond its
// number, in English, or empty; for instance where a damaged hive was moved
// (a write that finds its hive damaged moves it aside under a dated name and
// answers kErrorBadDatabase; the hive starts afresh for the next operation).
const std::u16string& lastErrorDetail();

} // namespace orvane::platform::registry
