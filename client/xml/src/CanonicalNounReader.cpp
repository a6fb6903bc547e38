#include "CanonicalNounReader.h"

#include "orvane/model/NounPrototypeRegistry.h"
#include "orvane/xml/XmlStream.h"
#include "vestrel/DateTime.h"
#include "vestrel/TextEncoding.h"

#include <string>

namespace orvane {
namespace {

// Keys and dates that every step of the general reader leaves as they are.
bool isPrintableAscii(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// "-" and at most 18 digits: what the general reader reads as the same
// number without any chance of overflow.
bool readInteger(std::string_view text, std::int64_t& number) {
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 18) {
        return false;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    number = negative ? -value : value;
    return true;
}

std::string unescaped(std::string_view text) {
    return text.find('&') == std::string_view::npos ? std::string(text) : unescapeXml(text);
}

} // namespace

bool CanonicalNounReader::literal(std::size_t& at, std::string_view expected) const {
    if (text_.substr(at, expected.size()) != expected) {
        return false;
    }
    at += expected.size();
    return true;
}

bool CanonicalNounReader::textUpTo(std::size_t& at, std::string_view& text) const {
    const std::size_t end = text_.find('<', at);
    if (end == std::string_view::npos) {
        return false;
    }
    text = text_.substr(at, end - at);
    at = end;
    return true;
}

bool CanonicalNounReader::read(std::size_t& position, BaseNoun*& noun) const {
    std::size_t at = position;
    std::string_view chain;
    if (!literal(at, "<noun><type>") || !textUpTo(at, chain) || !literal(at, "</type>")) {
        return false;
    }
    BaseNoun* made = nullptr;
    if (NounPrototypeRegistry::instance()->createNoun(
            vestrel::fromNarrow(unescaped(chain), vestrel::kEncodingUtf8), made) != nullptr) {
        return false;
    }
    while (literal(at, "<property><key>")) {
        if (!readProperty(at, *made)) {
            return false;
        }
    }
    if (!literal(at, "</noun>")) {
        return false;
    }
    noun = made;
    position = at;
    return true;
}

bool CanonicalNounReader::readProperty(std::size_t& at, BaseNoun& noun) const {
    std::string_view rawKey;
    if (!textUpTo(at, rawKey) || !literal(at, "</key><")) {
        return false;
    }
    const std::string key = unescaped(rawKey);
    if (!isPrintableAscii(key)) {
        return false;
    }
    std::string_view text;
    if (literal(at, "str>")) {
        if (!textUpTo(at, text) || !literal(at, "</str></property>")) {
            return false;
        }
        // Text that is not well-formed UTF-8 is left to the general reader.
        return noun.setUtf8StringProperty(key.c_str(), unescaped(text)) == nullptr;
    }
    if (literal(at, "int>")) {
        std::int64_t number = 0;
        if (!textUpTo(at, text) || !readInteger(text, number) ||
            !literal(at, "</int></property>")) {
            return false;
        }
        noun.setInt64Property(key.c_str(), number);
        return true;
    }
    if (literal(at, "bool>")) {
        if (!textUpTo(at, text) || (text != "true" && text != "false") ||
            !literal(at, "</bool></property>")) {
            return false;
        }
        noun.setBoolProperty(key.c_str(), text == "true");
        return true;
    }
    if (literal(at, "date>")) {
        if (!textUpTo(at, text) || !isPrintableAscii(text) || text.find('&') != text.npos ||
            !literal(at, "</date></property>")) {
            return false;
        }
        vestrel::DateTime date;
        date.parse(text);
        noun.setDateProperty(key.c_str(), date);
        return true;
    }
    return false;
}

} // namespace orvane
