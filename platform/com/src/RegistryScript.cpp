#include "orvane/platform/com/RegistryScript.h"

#include <algorithm>
#include <dlfcn.h>
#include <set>
#include <vestrel/TextEncoding.h>

namespace orvane::platform::com {

namespace registry = platform::registry;
using registry::ErrorCode;
using registry::kErrorSuccess;

namespace {

registry::RegistryValue textValue(std::u16string_view text) {
    registry::RegistryValue value{registry::ValueType::string, {}};
    for (const char16_t unit : text) {
        value.data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        value.data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    value.data.push_back(0);
    value.data.push_back(0);
    return value;
}

bool isGone(ErrorCode error) {
    return error == registry::kErrorFileNotFound || error == registry::kErrorPathNotFound ||
           error == registry::kErrorKeyDeleted;
}

bool isEmpty(const registry::RegistryKey& key) {
    std::u16string name;
    return key.enumKey(0, name) == registry::kErrorNoMoreItems &&
           key.enumValue(0, name, nullptr) == registry::kErrorNoMoreItems;
}

std::u16string wide(const std::filesystem::path& path) {
    return vestrel::fromNarrow(path.string(), vestrel::kEncodingUtf8);
}

} // namespace

RegistryScript& RegistryScript::key(registry::RootKey root, std::u16string key, KeyRule rule) {
    entries_.push_back({root, std::move(key), rule, std::nullopt, {}});
    return *this;
}

RegistryScript& RegistryScript::text(registry::RootKey root, std::u16string key,
                                     std::u16string valueName, std::u16string_view text,
                                     KeyRule rule) {
    entries_.push_back({root, std::move(key), rule, std::move(valueName), textValue(text)});
    return *this;
}

RegistryScript& RegistryScript::dword(registry::RootKey root, std::u16string key,
                                      std::u16string valueName, std::uint32_t value, KeyRule rule) {
    registry::RegistryValue data{registry::ValueType::dword, {}};
    for (int shift = 0; shift < 32; shift += 8) {
        data.data.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    entries_.push_back({root, std::move(key), rule, std::move(valueName), std::move(data)});
    return *this;
}

ErrorCode RegistryScript::install(const registry::HiveLocations& locations) const {
    std::set<std::pair<registry::RootKey, std::u16string>> replaced;
    for (const RegistryEntry& entry : entries_) {
        const auto root = registry::RegistryKey::root(entry.root, locations);
        if (entry.rule == KeyRule::replace && replaced.emplace(entry.root, entry.key).second) {
            const ErrorCode error = root.deleteTree(entry.key);
            if (error != kErrorSuccess && !isGone(error)) {
                return error;
            }
        }
        registry::RegistryKey key;
        ErrorCode error =
            root.create(entry.key, registry::KeyOptions::nonVolatile, registry::kKeyAllAccess, key);
        if (error == kErrorSuccess && entry.valueName) {
            error = key.setValue(*entry.valueName, entry.value.type, entry.value.data);
        }
        if (error != kErrorSuccess) {
            return error;
        }
    }
    return kErrorSuccess;
}

ErrorCode RegistryScript::remove(const registry::HiveLocations& locations) const {
    for (const RegistryEntry& entry : entries_) {
        if (!entry.valueName) {
            continue;
        }
        registry::RegistryKey key;
        ErrorCode error = registry::RegistryKey::root(entry.root, locations)
                              .open(entry.key, registry::kKeyAllAccess, key);
        if (error == kErrorSuccess) {
            error = key.deleteValue(*entry.valueName);
        }
        if (error != kErrorSuccess && !isGone(error)) {
            return error;
        }
    }
    // Deepest keys first, so a parent is looked at once its children are gone.
    std::vector<const RegistryEntry*> keys;
    for (const RegistryEntry& entry : entries_) {
        if (entry.rule != KeyRule::keep) {
            keys.push_back(&entry);
        }
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto* a, const auto* b) {
        return std::count(a->key.begin(), a->key.end(), u'\\') >
               std::count(b->key.begin(), b->key.end(), u'\\');
    });
    for (const RegistryEntry* entry : keys) {
        const auto root = registry::RegistryKey::root(entry->root, locations);
        registry::RegistryKey key;
        const ErrorCode error = root.open(entry->key, registry::kKeyAllAccess, key);
        if (isGone(error)) {
            continue;
        }
        if (error != kErrorSuccess) {
            return error;
        }
        if (isEmpty(key)) {
            const ErrorCode deleted = root.deleteKey(entry->key);
            if (deleted != kErrorSuccess && !isGone(deleted)) {
                return deleted;
            }
        }
    }
    return kErrorSuccess;
}

void addClass(RegistryScript& script, const ClassRegistration& registration) {
    using registry::RootKey;
    const std::u16string clsid = registration.clsid.text();
    for (const auto* progId : {&registration.progId, &registration.versionIndependentProgId}) {
        if (progId->empty()) {
            continue;
        }
        script.text(RootKey::classesRoot, *progId, u"", registration.description);
        script.text(RootKey::classesRoot, *progId + u"\\CLSID", u"", clsid);
    }
    if (!registration.versionIndependentProgId.empty() && !registration.progId.empty()) {
        script.text(RootKey::classesRoot, registration.versionIndependentProgId + u"\\CurVer", u"",
                    registration.progId);
    }
    script.key(RootKey::classesRoot, u"CLSID", KeyRule::keep);
    const std::u16string classKey = u"CLSID\\" + clsid;
    script.text(RootKey::classesRoot, classKey, u"", registration.description, KeyRule::replace);
    if (!registration.progId.empty()) {
        script.text(RootKey::classesRoot, classKey + u"\\ProgID", u"", registration.progId);
    }
    if (!registration.versionIndependentProgId.empty()) {
        script.text(RootKey::classesRoot, classKey + u"\\VersionIndependentProgID", u"",
                    registration.versionIndependentProgId);
    }
    if (registration.programmable) {
        script.key(RootKey::classesRoot, classKey + u"\\Programmable");
    }
    script.text(RootKey::classesRoot, classKey + u"\\InprocServer32", u"",
                wide(registration.library));
    script.text(RootKey::classesRoot, classKey + u"\\InprocServer32", u"ThreadingModel",
                u"Apartment");
    if (registration.typeLibrary) {
        script.text(RootKey::classesRoot, classKey + u"\\TypeLib", u"",
                    registration.typeLibrary->text());
    }
}

void addTypeLibrary(RegistryScript& script, const TypeLibraryRegistration& registration) {
    using registry::RootKey;
    const std::u16string id = registration.id.text();
    const std::u16string versionKey = u"TypeLib\\" + id + u"\\" + registration.version;
    script.key(RootKey::classesRoot, u"TypeLib", KeyRule::keep);
    script.key(RootKey::classesRoot, u"TypeLib\\" + id);
    script.text(RootKey::classesRoot, versionKey, u"", registration.helpText);
    const std::u16string localeKey =
        versionKey + u"\\" + vestrel::fromNarrow(std::to_string(registration.locale), 0);
    script.text(RootKey::classesRoot, localeKey + u"\\linux", u"", wide(registration.library));
    script.text(RootKey::classesRoot, versionKey + u"\\FLAGS", u"", u"0");
    script.text(RootKey::classesRoot, versionKey + u"\\HELPDIR", u"",
                wide(registration.library.parent_path()));
    script.key(RootKey::classesRoot, u"Interface", KeyRule::keep);
    for (const auto& interface : registration.interfaces) {
        const std::u16string key = u"Interface\\" + interface.iid.text();
        script.text(RootKey::classesRoot, key, u"", interface.name);
        script.text(RootKey::classesRoot, key + u"\\TypeLib", u"", id);
        script.text(RootKey::classesRoot, key + u"\\TypeLib", u"Version", registration.version);
    }
}

std::optional<std::filesystem::path> libraryPathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return std::nullopt;
    }
    std::error_code error;
    auto path = std::filesystem::canonical(info.dli_fname, error);
    if (error) {
        return std::nullopt;
    }
    return path;
}

HResult registerLibrary(RegistryScript (*build)(const std::filesystem::path& library),
                        bool install) {
    const auto library = libraryPathOf(reinterpret_cast<const void*>(build));
    if (!library) {
        return kFail;
    }
    const RegistryScript script = build(*library);
    const auto locations = registry::HiveLocations::fromEnvironment();
    return fromWin32(install ? script.install(locations) : script.remove(locations));
}

} // namespace orvane::platform::com
