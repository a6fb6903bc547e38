#pragma once

// What a library writes into the registry to make itself known to its host,
// as one list of keys and values that can be written and taken back again.
// Taking it back removes the values it set and then each of its keys that is
// left empty, so keys that other software also uses keep that content.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <orvane/platform/com/Guid.h>
#include <orvane/platform/com/HResult.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <string>
#include <vector>

namespace orvane::platform::com {

enum class KeyRule {
    removeWhenEmpty, // created when missing, removed when taken back and empty
    keep,            // created when missing, never removed
    replace,         // removed with everything below it before it is written anew
};

struct RegistryEntry {
    registry::RootKey root = registry::RootKey::classesRoot;
    std::u16string key; // below the root, names separated by backslashes
    KeyRule rule = KeyRule::removeWhenEmpty;
    // The value to set, the default value when empty; none for the key alone.
    std::optional<std::u16string> valueName;
    registry::RegistryValue value;
};

class RegistryScript {
public:
    RegistryScript& key(registry::RootKey root, std::u16string key,
                        KeyRule rule = KeyRule::removeWhenEmpty);
    RegistryScript& text(registry::RootKey root, std::u16string key, std::u16string valueName,
                         std::u16string_view text, KeyRule rule = KeyRule::removeWhenEmpty);
    RegistryScript& dword(registry::RootKey root, std::u16string key, std::u16string valueName,
                          std::uint32_t value, KeyRule rule = KeyRule::removeWhenEmpty);

    // Writes every entry in order; stops at the first failure with its
    // Windows error number.
    registry::ErrorCode install(const registry::HiveLocations& locations) const;
    // Removes the values, then the empty keys, deepest first. Keys and values
    // already gone count as removed.
    registry::ErrorCode remove(const registry::HiveLocations& locations) const;

    const std::vector<RegistryEntry>& entries() const { return entries_; }

private:
    std::vector<RegistryEntry> entries_;
};

// The COM class entries: the class key below CLSID (replaced as a whole),
// its programmatic identifiers, the library as its in-process server with
// the apartment model, and its type library.
struct ClassRegistration {
    Guid clsid;
    std::u16string description;
    std::u16string progId;                   // empty: none
    std::u16string versionIndependentProgId; // empty: none
    std::filesystem::path library;
    std::optional<Guid> typeLibrary;
    bool programmable = false;
};
void addClass(RegistryScript& script, const ClassRegistration& registration);

// A type library and its interfaces, as the system's type-library
// registration records them.
struct TypeLibraryRegistration {
    Guid id;
    std::u16string version; // "1.0"
    std::u16string helpText;
    std::uint32_t locale = 0;
    std::filesystem::path library;
    struct Interface {
        Guid iid;
        std::u16string name;
    };
    std::vector<Interface> interfaces;
};
void addTypeLibrary(RegistryScript& script, const TypeLibraryRegistration& registration);

// The file of the shared library that holds this address (a function of
// that library), as its host loaded it.
std::optional<std::filesystem::path> libraryPathOf(const void* address);

// What a library's DllRegisterServer (install) and DllUnregisterServer
// answer: the script that `build` makes for the library that holds `build`,
// written into or taken back from the registry that the environment names
// now (the library lives in its host's process, whose settings it does not
// own).
HResult registerLibrary(RegistryScript (*build)(const std::filesystem::path& library),
                        bool install);

} // namespace orvane::platform::com
