#include "HiveCodec.h"

#include "ValueBytes.h"
#include "vestrel/HexDigits.h"
#include "vestrel/TextEncoding.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace orvane::platform::registry {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormatName = "orvane-registry";
constexpr int kFormatVersion = 1;

std::string toHex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    vestrel::appendHex(text, bytes);
    return text;
}

std::optional<std::vector<std::uint8_t>> fromHex(const std::string& text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = vestrel::hexDigitValue(static_cast<unsigned char>(text[i]));
        const int low = vestrel::hexDigitValue(static_cast<unsigned char>(text[i + 1]));
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

// A string value is shown as text when it is terminated UTF-16; anything
// else that was stored as a string keeps its exact bytes.
std::optional<std::string> stringValueText(const std::vector<std::uint8_t>& data) {
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 ||
        data[data.size() - 2] != 0) {
        return std::nullopt;
    }
    std::u16string units;
    units.reserve(data.size() / 2);
    for (std::size_t i = 0; i + 2 < data.size(); i += 2) {
        units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    }
    return vestrel::toUtf8Strict(units);
}

Json encodeValue(const ValueEntry& entry) {
    Json value;
    value["name"] = *vestrel::toUtf8Strict(entry.name);
    const auto& data = entry.value.data;
    switch (entry.value.type) {
    case ValueType::string:
        value["type"] = "string";
        if (auto text = stringValueText(data)) {
            value["text"] = *text;
        } else {
            value["hex"] = toHex(data);
        }
        break;
    case ValueType::dword:
        value["type"] = "dword";
        value["data"] = littleEndian(data);
        break;
    case ValueType::qword:
        value["type"] = "qword";
        value["data"] = littleEndian(data);
        break;
    case ValueType::binary:
        value["type"] = "binary";
        value["hex"] = toHex(data);
        break;
    }
    return value;
}

void encodeValues(const KeyNode& node, Json& into) {
    if (node.values().empty()) {
        return;
    }
    Json values = Json::array();
    for (const auto& entry : node.values()) {
        values.push_back(encodeValue(entry));
    }
    into["values"] = std::move(values);
}

Json encodeKey(const KeyNode& node, HivePart part, bool markVolatile);

// Subkeys that belong in the given part of the hive: the non-volatile ones
// for the persistent file; for the volatile file the volatile ones and the
// non-volatile ones on their paths.
void encodeChildren(const KeyNode& node, HivePart part, bool insideVolatile, Json& into) {
    Json keys = Json::array();
    for (const auto& [folded, child] : node.children()) {
        if (part == HivePart::persistent) {
            if (!child->isVolatile()) {
                keys.push_back(encodeKey(*child, part, false));
            }
        } else if (insideVolatile || child->isVolatile() || child->hasVolatileBelow()) {
            keys.push_back(encodeKey(*child, part, child->isVolatile() && !insideVolatile));
        }
    }
    if (!keys.empty()) {
        into["keys"] = std::move(keys);
    }
}

Json encodeKey(const KeyNode& node, HivePart part, bool markVolatile) {
    Json key;
    key["name"] = *vestrel::toUtf8Strict(node.name());
    if (markVolatile) {
        key["volatile"] = true;
    }
    bool withValues = part == HivePart::persistent || node.isVolatile();
    if (withValues) {
        encodeValues(node, key);
    }
    encodeChildren(node, part, part == HivePart::volatileKeys && node.isVolatile(), key);
    return key;
}

class Decoder {
public:
    explicit Decoder(HivePart part) : part_(part) {}

    bool decodeRoot(const Json& document, KeyNode& root) {
        if (!document.is_object() || document.value("format", "") != kFormatName ||
            !document.contains("version") || document["version"] != kFormatVersion) {
            return false;
        }
        return decodeContent(document, root, 0);
    }

private:
    bool decodeContent(const Json& object, KeyNode& node, std::size_t depth) {
        if (object.contains("values")) {
            // Values of a key on the path of a volatile key belong to the
            // persistent file, never here.
            if (part_ == HivePart::volatileKeys && !node.isVolatile()) {
                return false;
            }
            if (!decodeValues(object["values"], node)) {
                return false;
            }
        }
        if (!object.contains("keys")) {
            return true;
        }
        const Json& keys = object["keys"];
        if (!keys.is_array() || (depth >= kMaxKeyDepth && !keys.empty())) {
            return false;
        }
        for (const auto& key : keys) {
            if (!decodeKey(key, node, depth + 1)) {
                return false;
            }
        }
        return true;
    }

    bool decodeKey(const Json& object, KeyNode& parent, std::size_t depth) {
        if (!object.is_object() || !object.contains("name") || !object["name"].is_string()) {
            return false;
        }
        auto name = vestrel::fromUtf8Strict(object["name"].get_ref<const std::string&>());
        if (!name || name->empty() || name->size() > kMaxKeyNameLength ||
            name->find(u'\\') != std::u16string::npos || parent.child(*name)) {
            return false;
        }
        bool marked = false;
        if (object.contains("volatile")) {
            if (!object["volatile"].is_boolean() || part_ == HivePart::persistent) {
                return false;
            }
            marked = object["volatile"].get<bool>();
        }
        auto& node = parent.addChild(
            std::make_unique<KeyNode>(std::move(*name), parent.isVolatile() || marked));
        return decodeContent(object, node, depth);
    }

    bool decodeValues(const Json& values, KeyNode& node) {
        if (!values.is_array()) {
            return false;
        }
        for (const auto& value : values) {
            if (!decodeValue(value, node)) {
                return false;
            }
        }
        return true;
    }

    static std::optional<std::string> member(const Json& object, const char* name) {
        if (!object.contains(name) || !object[name].is_string()) {
            return std::nullopt;
        }
        return object[name].get<std::string>();
    }

    static std::optional<std::vector<std::uint8_t>> number(const Json& object, std::size_t size) {
        if (!object.contains("data") || !object["data"].is_number_unsigned()) {
            return std::nullopt;
        }
        auto number = object["data"].get<std::uint64_t>();
        if (size < 8 && number >> (size * 8) != 0) {
            return std::nullopt;
        }
        return littleEndianBytes(number, size);
    }

    static std::optional<RegistryValue> decodeData(const Json& object, const std::string& type) {
        if (type == "dword" || type == "qword") {
            auto bytes = number(object, type == "dword" ? 4 : 8);
            if (!bytes) {
                return std::nullopt;
            }
            return RegistryValue{type == "dword" ? ValueType::dword : ValueType::qword, *bytes};
        }
        if (type != "string" && type != "binary") {
            return std::nullopt;
        }
        auto kind = type == "string" ? ValueType::string : ValueType::binary;
        if (auto hex = member(object, "hex")) {
            if (hex->size() > 2 * kMaxValueSize) {
                return std::nullopt;
            }
            auto bytes = fromHex(*hex);
            if (!bytes) {
                return std::nullopt;
            }
            return RegistryValue{kind, std::move(*bytes)};
        }
        auto text = member(object, "text");
        auto units =
            text && kind == ValueType::string ? vestrel::fromUtf8Strict(*text) : std::nullopt;
        if (!units) {
            return std::nullopt;
        }
        return RegistryValue{kind, terminatedUtf16Bytes(*units)};
    }

    bool decodeValue(const Json& object, KeyNode& node) {
        if (!object.is_object()) {
            return false;
        }
        auto nameText = member(object, "name");
        auto type = member(object, "type");
        auto name = nameText ? vestrel::fromUtf8Strict(*nameText) : std::nullopt;
        if (!name || !type || name->size() > kMaxValueNameLength || node.findValue(*name)) {
            return false;
        }
        auto value = decodeData(object, *type);
        if (!value || value->data.size() > kMaxValueSize) {
            return false;
        }
        node.setValue(*name, std::move(*value));
        return true;
    }

    HivePart part_;
};

void mergeChildren(KeyNode& into, KeyNode& from) {
    std::vector<std::u16string> names;
    for (const auto& [folded, child] : from.children()) {
        names.push_back(child->name());
    }
    for (const auto& name : names) {
        auto child = from.takeChild(name);
        KeyNode* existing = into.child(name);
        if (child->isVolatile()) {
            // A persistent key of the same name wins; the files only disagree
            // like this when edited by hand.
            if (!existing) {
                into.addChild(std::move(child));
            }
            continue;
        }
        if (!existing) {
            existing = &into.addChild(std::make_unique<KeyNode>(child->name(), false));
        }
        mergeChildren(*existing, *child);
    }
}

} // namespace

std::string encodeHive(const KeyNode& root, HivePart part) {
    Json document;
    document["format"] = kFormatName;
    document["version"] = kFormatVersion;
    if (part == HivePart::persistent) {
        encodeValues(root, document);
    }
    encodeChildren(root, part, false, document);
    return document.dump(1, '\t') + "\n";
}

ErrorCode decodeHive(std::string_view text, HivePart part, KeyNode& root) {
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        return kErrorBadDatabase;
    }
    try {
        return Decoder(part).decodeRoot(document, root) ? kErrorSuccess : kErrorBadDatabase;
    } catch (const nlohmann::json::exception&) {
        return kErrorBadDatabase;
    }
}

void mergeVolatileKeys(KeyNode& persistentRoot, KeyNode& volatileRoot) {
    mergeChildren(persistentRoot, volatileRoot);
}

} // namespace orvane::platform::registry
