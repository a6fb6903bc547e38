#include "orvane/app/KVRX_CRegistry.h"

namespace orvane::app {

namespace reg = platform::registry;

namespace {

constexpr reg::Access kAccess = reg::kKeyRead | reg::kKeySetValue | reg::kKeyCreateSubKey;

} // namespace

KVRX_CRegistry::~KVRX_CRegistry() {
    close();
}

bool KVRX_CRegistry::open(std::u16string_view applicationKeyName, std::u16string_view companyName) {
    close();
    const auto root = reg::RegistryKey::root(reg::RootKey::currentUser);
    if (root.create(u"SOFTWARE", reg::KeyOptions::nonVolatile, kAccess, softwareKey_) !=
            reg::kErrorSuccess ||
        softwareKey_.create(companyName, reg::KeyOptions::nonVolatile, kAccess, companyKey_) !=
            reg::kErrorSuccess ||
        companyKey_.create(applicationKeyName, reg::KeyOptions::nonVolatile, kAccess,
                           applicationKey_) != reg::kErrorSuccess) {
        close();
        return false;
    }
    return true;
}

void KVRX_CRegistry::close() {
    closeKey(applicationKey_);
    closeKey(companyKey_);
    closeKey(softwareKey_);
}

bool KVRX_CRegistry::valueKey(std::u16string_view subKeyName, RegistryKey& key) {
    if (!applicationKey_.isOpen()) {
        return false;
    }
    if (subKeyName.empty()) {
        key = applicationKey_;
        return true;
    }
    key = createKey(subKeyName);
    return key.isOpen();
}

bool KVRX_CRegistry::writeDword(std::u16string_view valueName, std::uint32_t value,
                                std::u16string_view subKeyName) {
    RegistryKey key;
    return valueKey(subKeyName, key) && key.setDword(valueName, value) == reg::kErrorSuccess;
}

bool KVRX_CRegistry::writeString(std::u16string_view valueName, std::u16string_view text,
                                 std::u16string_view subKeyName) {
    RegistryKey key;
    return valueKey(subKeyName, key) && key.setString(valueName, text) == reg::kErrorSuccess;
}

int KVRX_CRegistry::readDword(std::u16string_view valueName, int defaultValue,
                              std::u16string_view subKeyName) {
    RegistryKey key;
    std::uint32_t value = 0;
    if (!valueKey(subKeyName, key) || key.getDword(valueName, value) != reg::kErrorSuccess) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

std::u16string KVRX_CRegistry::readString(std::u16string_view valueName,
                                          std::u16string defaultValue,
                                          std::u16string_view subKeyName) {
    RegistryKey key;
    std::u16string text;
    if (!valueKey(subKeyName, key) || key.getString(valueName, text) != reg::kErrorSuccess) {
        return defaultValue;
    }
    return text;
}

KVRX_CRegistry::RegistryKey KVRX_CRegistry::createKey(std::u16string_view name,
                                                      const RegistryKey* parent) {
    const RegistryKey& below = parent != nullptr ? *parent : applicationKey_;
    RegistryKey key;
    if (!below.isOpen() ||
        below.create(name, reg::KeyOptions::nonVolatile, kAccess, key) != reg::kErrorSuccess) {
        return {};
    }
    return key;
}

void KVRX_CRegistry::closeKey(RegistryKey& key) {
    key.close();
}

bool KVRX_CRegistry::deleteValue(std::u16string_view valueName, std::u16string_view subKeyName) {
    RegistryKey key;
    return valueKey(subKeyName, key) && key.deleteValue(valueName) == reg::kErrorSuccess;
}

bool KVRX_CRegistry::deleteKey(std::u16string_view subKeyName) {
    return !subKeyName.empty() && applicationKey_.isOpen() &&
           applicationKey_.deleteKey(subKeyName) == reg::kErrorSuccess;
}

bool KVRX_CRegistry::writeStringBytes(std::u16string_view valueName,
                                      std::span<const std::uint8_t> bytes,
                                      std::u16string_view subKeyName) {
    RegistryKey key;
    return valueKey(subKeyName, key) &&
           key.setValue(valueName, reg::ValueType::string, bytes) == reg::kErrorSuccess;
}

bool KVRX_CRegistry::writeBinary(std::u16string_view valueName, std::span<const std::uint8_t> bytes,
                                 std::u16string_view subKeyName) {
    RegistryKey key;
    return valueKey(subKeyName, key) &&
           key.setValue(valueName, reg::ValueType::binary, bytes) == reg::kErrorSuccess;
}

std::optional<std::vector<std::uint8_t>> KVRX_CRegistry::readBytes(std::u16string_view valueName,
                                                                   std::u16string_view subKeyName) {
    RegistryKey key;
    reg::RegistryValue value;
    if (!valueKey(subKeyName, key) || key.queryValue(valueName, value) != reg::kErrorSuccess) {
        return std::nullopt;
    }
    return std::move(value.data);
}

std::optional<std::vector<std::uint8_t>>
KVRX_CRegistry::readExactBytes(std::u16string_view valueName, std::size_t size,
                               std::u16string_view subKeyName) {
    auto bytes = readBytes(valueName, subKeyName);
    if (!bytes || bytes->size() != size) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace orvane::app
