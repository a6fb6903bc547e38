#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::platform::registry {

// Results are Windows error numbers, so callers can wrap them in the error
// objects they already have for those. A failing file operation gives the
// number that the foundation's errno table (winErrorCodeFromErrno) names,
// kErrorRegistryIo where it names none.
using ErrorCode = std::uint32_t;
inline constexpr ErrorCode kErrorSuccess = 0;
inline constexpr ErrorCode kErrorFileNotFound = 2;
inline constexpr ErrorCode kErrorPathNotFound = 3;
inline constexpr ErrorCode kErrorAccessDenied = 5;
inline constexpr ErrorCode kErrorInvalidHandle = 6;
inline constexpr ErrorCode kErrorInvalidParameter = 87;
inline constexpr ErrorCode kErrorBusy = 170; // another process kept the hive locked too long
inline constexpr ErrorCode kErrorMoreData = 234;
inline constexpr ErrorCode kErrorNoMoreItems = 259;
inline constexpr ErrorCode kErrorBadDatabase = 1009; // a hive file that cannot be read
inline constexpr ErrorCode kErrorRegistryIo = 1016;  // a hive file that cannot be written
inline constexpr ErrorCode kErrorKeyDeleted = 1018;  // the key of an open handle is gone
inline constexpr ErrorCode kErrorChildMustBeVolatile = 1021;
inline constexpr ErrorCode kErrorUnsupportedType = 1630; // a typed read of a value of another type
inline constexpr ErrorCode kErrorNotEnoughQuota = 1816;  // the hive would outgrow its file limit

enum class RootKey {
    classesRoot,  // HKEY_CLASSES_ROOT
    currentUser,  // HKEY_CURRENT_USER
    localMachine, // HKEY_LOCAL_MACHINE
};

enum class ValueType : std::uint32_t {
    string = 1, // REG_SZ: UTF-16 text, normally with its terminating zero
    binary = 3, // REG_BINARY
    dword = 4,  // REG_DWORD: 4 bytes, little-endian
    qword = 11, // REG_QWORD: 8 bytes, little-endian
};

// Access rights of a key handle, with their Windows values.
using Access = std::uint32_t;
inline constexpr Access kKeyQueryValue = 0x0001;
inline constexpr Access kKeySetValue = 0x0002;
inline constexpr Access kKeyCreateSubKey = 0x0004;
inline constexpr Access kKeyEnumerateSubKeys = 0x0008;
inline constexpr Access kKeyRead = 0x20019;
inline constexpr Access kKeyWrite = 0x20006;
inline constexpr Access kKeyAllAccess = 0xF003F;

enum class KeyOptions {
    nonVolatile, // kept in the hive file
    isVolatile,  // kept in the runtime folder, gone when the session ends
};

enum class Disposition {
    createdNewKey = 1,
    openedExistingKey = 2,
};

struct RegistryValue {
    ValueType type = ValueType::binary;
    std::vector<std::uint8_t> data;

    bool operator==(const RegistryValue&) const = default;
};

// Limits of names and hive depth, as on Windows.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;
inline constexpr std::size_t kMaxKeyDepth = 512;
// The data of one value, as in the standard hive format of Windows: larger
// values are refused (kErrorNotEnoughQuota) when set and make a hive file
// that holds one damaged.
inline constexpr std::size_t kMaxValueSize = 1024 * 1024;

} // namespace orvane::platform::registry
