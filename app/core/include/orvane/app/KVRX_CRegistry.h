#pragma once

#include <cstdint>
#include <optional>
#include <orvane/platform/registry/RegistryKey.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::app {

// The window code's way into the registry: an application key below
// HKEY_CURRENT_USER\SOFTWARE\<company>. Built, opened, used for a few values
// and dropped within one operation. Value operations work in the
// application key, or in a sub key of it when subKeyName is not empty (made
// when missing). Failures answer false or the default; no error object is
// built, the callers decide.
class KVRX_CRegistry {
public:
    using RegistryKey = platform::registry::RegistryKey;

    KVRX_CRegistry() = default;
    ~KVRX_CRegistry();
    KVRX_CRegistry(const KVRX_CRegistry&) = delete;
    KVRX_CRegistry& operator=(const KVRX_CRegistry&) = delete;

    // Opens SOFTWARE, then creates or opens the company key and the
    // application key below it (backslashes make a whole path). On failure
    // nothing stays open.
    bool open(std::u16string_view applicationKeyName, std::u16string_view companyName);
    void close();
    bool isOpen() const { return applicationKey_.isOpen(); }

    bool writeDword(std::u16string_view valueName, std::uint32_t value,
                    std::u16string_view subKeyName = {});
    bool writeString(std::u16string_view valueName, std::u16string_view text,
                     std::u16string_view subKeyName = {});
    int readDword(std::u16string_view valueName, int defaultValue,
                  std::u16string_view subKeyName = {});
    std::u16string readString(std::u16string_view valueName, std::u16string defaultValue,
                              std::u16string_view subKeyName = {});
    // Creates or opens a non-volatile key below parent (the application key
    // when null); a closed key on failure.
    RegistryKey createKey(std::u16string_view name, const RegistryKey* parent = nullptr);
    static void closeKey(RegistryKey& key);
    bool deleteValue(std::u16string_view valueName, std::u16string_view subKeyName = {});
    // Deletes a key below the application key; false for an empty name.
    bool deleteKey(std::u16string_view subKeyName);

    // Stores the bytes unchanged under the string type (single-byte noun text).
    bool writeStringBytes(std::u16string_view valueName, std::span<const std::uint8_t> bytes,
                          std::u16string_view subKeyName = {});
    // Stores the bytes as a binary value (a record of fixed layout).
    bool writeBinary(std::u16string_view valueName, std::span<const std::uint8_t> bytes,
                     std::u16string_view subKeyName = {});
    // The stored bytes, whatever their type; nothing when they cannot be read.
    std::optional<std::vector<std::uint8_t>> readBytes(std::u16string_view valueName,
                                                       std::u16string_view subKeyName = {});
    // The stored bytes only when there are exactly `size` of them, so a
    // record of fixed layout is never read past its end or half filled.
    std::optional<std::vector<std::uint8_t>> readExactBytes(std::u16string_view valueName,
                                                            std::size_t size,
                                                            std::u16string_view subKeyName = {});

private:
    // The key a value operation works in: the application key, or the
    // named sub key of it (created when missing).
    bool valueKey(std::u16string_view subKeyName, RegistryKey& key);

    RegistryKey softwareKey_;
    RegistryKey companyKey_;
    RegistryKey applicationKey_;
};

} // namespace orvane::app
