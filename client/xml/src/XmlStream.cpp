#include "orvane/xml/XmlStream.h"

#include "vestrel/LocalizedError.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"
#include "vestrel/UnicodeCharacter.h"

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>
#include <utility>

namespace orvane {
namespace {

vestrel::BaseError* xmlError(const char16_t* id, const char16_t* text,
                             std::initializer_list<vestrel::ErrorParameter> parameters) {
    return vestrel::makeLocalizedError(kXmlPackage, id, text, vestrel::kSeverityImplement,
                                       parameters);
}

std::u16string offsetText(std::int64_t offset) {
    return vestrel::wideFromInt64(offset);
}

// tellg and tellp answer -1 on a stream that has failed or met its end, so
// the state is set aside while the position is asked.
std::int64_t readOffset(std::istream& stream) {
    const auto state = stream.rdstate();
    stream.clear();
    const auto position = stream.tellg();
    stream.clear(state);
    return static_cast<std::int64_t>(position);
}

std::int64_t writeOffset(std::ostream& stream) {
    const auto state = stream.rdstate();
    stream.clear();
    const auto position = stream.tellp();
    stream.clear(state);
    return static_cast<std::int64_t>(position);
}

vestrel::BaseError* cannotWrite(std::ostream& stream) {
    return xmlError(u"errCannotWrite", u"Unable to write to XML stream.",
                    {{u"file-offset", offsetText(writeOffset(stream))}});
}

vestrel::BaseError* cannotRead(std::istream& stream) {
    return xmlError(u"errCannotRead", u"Unable to read from XML stream.",
                    {{u"file-offset", offsetText(readOffset(stream))}});
}

vestrel::BaseError* tagNotFound(std::istream& stream) {
    return xmlError(u"errXmlTagNotFound", u"Could not find XML tag where one was required.",
                    {{u"file-offset", offsetText(readOffset(stream))}});
}

vestrel::BaseError* expectedAttribute(std::istream& stream) {
    return xmlError(u"errExpectedAttribute",
                    u"Could not find XML attribute where one was required.",
                    {{u"file-offset", offsetText(readOffset(stream))}});
}

vestrel::BaseError* invalidName(std::string_view name) {
    return xmlError(u"errInvalidName", u"XML name token does not conform to XML naming standards.",
                    {{u"name", vestrel::fromNarrow(name, vestrel::kEncodingUtf8)}});
}

vestrel::BaseError* checkWritten(std::ostream& stream) {
    return stream.good() ? nullptr : cannotWrite(stream);
}

bool isWhitespace(int c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool isNameStart(int c) {
    if (c == std::char_traits<char>::eof()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(c);
    return byte == '_' || byte == ':' || byte >= 0x80 || vestrel::isUnicodeLetter(byte);
}

bool isNameCharacter(int c) {
    if (isNameStart(c)) {
        return true;
    }
    const auto byte = static_cast<unsigned char>(c);
    return c != std::char_traits<char>::eof() &&
           (byte == '-' || byte == '.' || vestrel::isUnicodeDigit(byte));
}

// Moves bytes into the buffer up to (not including) the stop byte; at the
// end of the stream the stream's end flag is set.
void collectUntil(std::istream& stream, char stop, std::string& buffer) {
    std::streambuf* source = stream.rdbuf();
    int c = source->sgetc();
    while (c != std::char_traits<char>::eof() && c != static_cast<unsigned char>(stop)) {
        buffer.push_back(static_cast<char>(c));
        c = source->snextc();
    }
    if (c == std::char_traits<char>::eof()) {
        stream.setstate(std::ios::eofbit);
    }
}

// Up to limit name bytes; the first must be a name start.
std::string takeName(std::istream& stream, int limit) {
    std::string name;
    while (static_cast<int>(name.size()) < limit) {
        const int c = stream.peek();
        if (!(name.empty() ? isNameStart(c) : isNameCharacter(c))) {
            break;
        }
        name.push_back(static_cast<char>(stream.get()));
    }
    return name;
}

const char* valueElementName(const vestrel::PropertyValue& value) {
    switch (value.getKind()) {
    case vestrel::PropertyValue::kBool:
        return "bool";
    case vestrel::PropertyValue::kInt64:
        return "int";
    case vestrel::PropertyValue::kDouble:
        return "fpt";
    case vestrel::PropertyValue::kString:
        return "str";
    case vestrel::PropertyValue::kDate:
        return "date";
    default:
        return nullptr;
    }
}

void appendEscaped(std::string& out, std::string_view text) {
    if (needsNoEscape(text)) {
        out.append(text);
        return;
    }
    out.append(escapeXml(text));
}

std::string valueText(const vestrel::PropertyValue& value) {
    switch (value.getKind()) {
    case vestrel::PropertyValue::kBool:
        return value.getBool() ? "true" : "false";
    case vestrel::PropertyValue::kInt64: {
        char digits[32];
        vestrel::int64ToDecimal(value.getInt64(), digits, sizeof digits);
        return digits;
    }
    case vestrel::PropertyValue::kDouble:
        return doubleToXmlText(value.getDouble());
    case vestrel::PropertyValue::kString: {
        std::string text;
        appendEscaped(text, vestrel::toNarrow(value.getString(), vestrel::kEncodingUtf8));
        return text;
    }
    case vestrel::PropertyValue::kDate:
        return value.getDate().format();
    default:
        return {};
    }
}

// The one place that spells a property element, so its measure and its
// write can never differ.
std::string propertyText(const vestrel::PropertyValue& value) {
    const char* element = valueElementName(value);
    if (element == nullptr) {
        return {};
    }
    std::string text = "<property><key>";
    appendEscaped(text, vestrel::toNarrow(value.getName(), vestrel::kEncodingUtf8));
    text += "</key><";
    text += element;
    text += '>';
    text += valueText(value);
    text += "</";
    text += element;
    text += "></property>";
    return text;
}

// The start tag as written, or the first name that breaks the name rule.
struct StartTag {
    std::string text;
    std::optional<std::string> badName;
};

StartTag startTagText(std::string_view name, const vestrel::ValueList* attributes,
                      bool emptyElement) {
    if (!isXmlName(name)) {
        return {{}, std::string(name)};
    }
    std::string text = "<";
    text += name;
    bool wroteAttribute = false;
    for (const vestrel::PropertyValue& attribute :
         attributes != nullptr ? *attributes : vestrel::ValueList()) {
        if (attribute.getKind() == vestrel::PropertyValue::kNone) {
            continue;
        }
        const std::string attributeName =
            vestrel::toNarrow(attribute.getName(), vestrel::kEncodingUtf8);
        if (!isXmlName(attributeName)) {
            return {{}, attributeName};
        }
        text += ' ';
        text += attributeName;
        text += "=\"";
        text += valueText(attribute);
        text += '"';
        wroteAttribute = true;
    }
    if (emptyElement) {
        text += wroteAttribute ? " /" : "/";
    }
    text += '>';
    return {std::move(text), std::nullopt};
}

vestrel::BaseError* readAttribute(std::istream& stream, vestrel::PropertyValue& attribute) {
    const std::string name = takeName(stream, kMaxXmlNameLength);
    if (vestrel::BaseError* error = checkStream(stream)) {
        return error;
    }
    attribute.setName(vestrel::fromNarrow(name, vestrel::kEncodingAscii));
    skipWhitespace(stream);
    if (stream.peek() != '=') {
        if (vestrel::BaseError* error = checkStream(stream)) {
            return error;
        }
        return expectedAttribute(stream);
    }
    stream.get();
    if (vestrel::BaseError* error = checkStream(stream)) {
        return error;
    }
    skipWhitespace(stream);
    if (stream.peek() != '"') {
        return expectedAttribute(stream);
    }
    stream.get();
    std::string text;
    collectUntil(stream, '"', text);
    if (vestrel::BaseError* error = checkStream(stream)) {
        return error;
    }
    stream.get();
    attribute.setString(vestrel::fromNarrow(unescapeXml(text), vestrel::kEncodingUtf8));
    return nullptr;
}

template <class Number>
vestrel::BaseError* readNumberElement(std::istream& stream, Number& number) {
    stream >> number;
    XmlTag endTag;
    // A text that is no number left the stream failed; reading the end tag
    // reports it.
    return readTag(stream, endTag);
}

vestrel::BaseError* readTypedValue(std::istream& stream, XmlTag& valueTag,
                                   vestrel::PropertyValue& value) {
    if (valueTag.name == u"int") {
        std::int64_t number = 0;
        vestrel::BaseError* error = readNumberElement(stream, number);
        if (error == nullptr) {
            value.setInt64(number);
        }
        return error;
    }
    if (valueTag.name == u"fpt") {
        double number = 0;
        vestrel::BaseError* error = readNumberElement(stream, number);
        // "inf" and "nan" read as numbers, but no noun may hold them: they
        // cannot travel to the server.
        if (error == nullptr && !std::isfinite(number)) {
            return cannotRead(stream);
        }
        if (error == nullptr) {
            value.setDouble(number);
        }
        return error;
    }
    std::u16string text;
    if (vestrel::BaseError* error = readElementText(stream, valueTag, text)) {
        return error;
    }
    if (valueTag.name == u"bool") {
        if (text != u"true" && text != u"false") {
            return xmlError(u"errUnknownPropertyValue", u"Unable to interpret a value in XML.",
                            {{u"file-offset", offsetText(readOffset(stream))}, {u"name", u"bool"}});
        }
        value.setBool(text == u"true");
        return nullptr;
    }
    if (valueTag.name == u"date") {
        vestrel::DateTime date;
        date.parse(vestrel::toNarrow(text, vestrel::kEncodingAscii));
        value.setDate(date);
        return nullptr;
    }
    value.setString(std::move(text));
    return nullptr;
}

} // namespace

void XmlTag::clear() {
    name.clear();
    isEndTag = false;
    isEmptyElement = false;
    attributes = vestrel::ValueList();
    startOffset = 0;
}

vestrel::BaseError* writeStartTag(std::ostream& stream, std::string_view name,
                                  const vestrel::ValueList* attributes, bool emptyElement) {
    const StartTag tag = startTagText(name, attributes, emptyElement);
    if (tag.badName) {
        return invalidName(*tag.badName);
    }
    stream << tag.text;
    return checkWritten(stream);
}

vestrel::BaseError* writeEndTag(std::ostream& stream, std::string_view name) {
    if (!isXmlName(name)) {
        return invalidName(name);
    }
    stream << "</" << name << '>';
    return checkWritten(stream);
}

vestrel::BaseError* writeValue(std::ostream& stream, const vestrel::PropertyValue& value) {
    stream << valueText(value);
    return checkWritten(stream);
}

vestrel::BaseError* writeProperty(std::ostream& stream, const vestrel::PropertyValue& value) {
    stream << propertyText(value);
    return checkWritten(stream);
}

vestrel::BaseError* writeProperties(std::ostream& stream, const vestrel::ValueList& values) {
    for (const vestrel::PropertyValue& value : values) {
        if (vestrel::BaseError* error = writeProperty(stream, value)) {
            return error;
        }
    }
    return nullptr;
}

vestrel::BaseError* writeTextElement(std::ostream& stream, std::string_view name,
                                     std::string_view text) {
    if (vestrel::BaseError* error = writeStartTag(stream, name, nullptr, false)) {
        return error;
    }
    std::string escaped;
    appendEscaped(escaped, text);
    stream << escaped;
    if (vestrel::BaseError* error = checkWritten(stream)) {
        return error;
    }
    return writeEndTag(stream, name);
}

std::size_t measureTextElement(std::string_view name, std::string_view text) {
    if (!isXmlName(name)) {
        return 0;
    }
    std::string escaped;
    appendEscaped(escaped, text);
    return measureStartTag(name, nullptr, false) + escaped.size() + measureEndTag(name);
}

std::size_t measureStartTag(std::string_view name, const vestrel::ValueList* attributes,
                            bool emptyElement) {
    const StartTag tag = startTagText(name, attributes, emptyElement);
    return tag.badName ? 0 : tag.text.size();
}

std::size_t measureEndTag(std::string_view name) {
    return isXmlName(name) ? name.size() + 3 : 0;
}

std::size_t measureValue(const vestrel::PropertyValue& value) {
    return valueText(value).size();
}

std::size_t measureProperty(const vestrel::PropertyValue& value) {
    return propertyText(value).size();
}

std::size_t measureProperties(const vestrel::ValueList& values) {
    std::size_t total = 0;
    for (const vestrel::PropertyValue& value : values) {
        total += measureProperty(value);
    }
    return total;
}

vestrel::BaseError* readTag(std::istream& stream, XmlTag& tag) {
    tag.clear();
    tag.startOffset = readOffset(stream);
    if (vestrel::BaseError* error = checkStream(stream)) {
        return error;
    }
    skipWhitespace(stream);
    const std::int64_t tagOffset = readOffset(stream);
    if (stream.peek() != '<') {
        return tagNotFound(stream);
    }
    stream.get();
    if (stream.peek() == '/') {
        stream.get();
        tag.isEndTag = true;
    }
    const std::string name = takeName(stream, kMaxXmlNameLength);
    if (static_cast<int>(name.size()) == kMaxXmlNameLength) {
        return xmlError(u"errNameTooLong", u"XML tag or attribute name exceeds maximum length.",
                        {{u"file-offset", offsetText(readOffset(stream))},
                         {u"max-length", vestrel::wideFromInt64(kMaxXmlNameLength)}});
    }
    tag.name = vestrel::fromNarrow(name, vestrel::kEncodingAscii);
    skipWhitespace(stream);
    while (isNameStart(stream.peek())) {
        vestrel::PropertyValue attribute;
        if (vestrel::BaseError* error = readAttribute(stream, attribute)) {
            return error;
        }
        tag.attributes.append(attribute);
        skipWhitespace(stream);
    }
    if (stream.peek() == '/' && !tag.isEndTag) {
        stream.get();
        tag.isEmptyElement = true;
    }
    if (stream.peek() != '>') {
        return expectedAttribute(stream);
    }
    stream.get();
    tag.startOffset = tagOffset;
    return nullptr;
}

vestrel::BaseError* readElementText(std::istream& stream, XmlTag& tag, std::u16string& text) {
    if (tag.name.empty()) {
        if (vestrel::BaseError* error = readTag(stream, tag)) {
            return error;
        }
    }
    if (tag.isEmptyElement) {
        text.clear();
        return nullptr;
    }
    std::string buffer;
    int depth = 0;
    for (bool takeOpeningBracket = false;; takeOpeningBracket = true) {
        if (takeOpeningBracket) {
            buffer.push_back(static_cast<char>(stream.get()));
        }
        collectUntil(stream, '<', buffer);
        if (vestrel::BaseError* error = checkStream(stream)) {
            return error;
        }
        XmlTag inner;
        if (vestrel::BaseError* error = readTag(stream, inner)) {
            return error;
        }
        if (inner.name == tag.name && inner.isEndTag) {
            if (depth == 0) {
                break;
            }
            --depth;
        } else if (inner.name == tag.name && !inner.isEmptyElement) {
            ++depth;
        }
        // Not the end of this element: the tag is part of the text.
        stream.seekg(inner.startOffset);
    }
    text = vestrel::fromNarrow(unescapeXml(buffer), vestrel::kEncodingUtf8);
    return nullptr;
}

vestrel::BaseError* readProperty(std::istream& stream, XmlTag& tag, vestrel::PropertyValue& value) {
    if (tag.name.empty()) {
        if (vestrel::BaseError* error = readTag(stream, tag)) {
            return error;
        }
    }
    if (tag.name != u"property") {
        return makeExpectedTagError(readOffset(stream), u"property");
    }
    XmlTag keyTag;
    std::u16string key;
    if (vestrel::BaseError* error = readElementText(stream, keyTag, key)) {
        return error;
    }
    if (keyTag.name != u"key") {
        return makeExpectedTagError(keyTag.startOffset, u"key");
    }
    XmlTag valueTag;
    if (vestrel::BaseError* error = readTag(stream, valueTag)) {
        return error;
    }
    vestrel::PropertyValue read;
    read.setName(std::move(key));
    if (vestrel::BaseError* error = readTypedValue(stream, valueTag, read)) {
        return error;
    }
    XmlTag endTag;
    if (vestrel::BaseError* error = readTag(stream, endTag)) {
        return error;
    }
    if (endTag.name != u"property" || !endTag.isEndTag) {
        return makeExpectedTagError(endTag.startOffset, u"property");
    }
    value = read;
    return nullptr;
}

vestrel::BaseError* readProperties(std::istream& stream, vestrel::ValueList& values) {
    values = vestrel::ValueList();
    for (;;) {
        XmlTag tag;
        vestrel::BaseError* error = readTag(stream, tag);
        if (error != nullptr && error->getId() != u"errXmlTagNotFound") {
            return error;
        }
        if (error != nullptr || tag.name != u"property") {
            // Not ours: the caller reads this tag next. Looking for a tag at
            // the end of the stream is no failure of the stream.
            stream.clear();
            stream.seekg(tag.startOffset);
            return nullptr;
        }
        vestrel::PropertyValue value;
        if (vestrel::BaseError* propertyError = readProperty(stream, tag, value)) {
            return propertyError;
        }
        values.append(value);
    }
}

bool isXmlName(std::string_view text) {
    if (text.empty() || !isNameStart(static_cast<unsigned char>(text.front()))) {
        return false;
    }
    for (const char c : text.substr(1)) {
        if (!isNameCharacter(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool needsNoEscape(std::string_view text) {
    return text.find_first_of("\"'&<>") == std::string_view::npos;
}

std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string unescapeXml(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, character] : kEntities) {
                if (text.substr(i).starts_with(entity)) {
                    out += character;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += text[i++];
        }
    }
    return out;
}

std::string doubleToXmlText(double value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    std::string text = stream.str();
    const std::size_t exponent = text.find('e');
    if (exponent == std::string::npos) {
        return text;
    }
    const std::size_t digits = exponent + 2; // past "e" and its sign
    const std::size_t firstNonZero = text.find_first_not_of('0', digits);
    const std::size_t keep = firstNonZero == std::string::npos ? text.size() - 1 : firstNonZero;
    text.erase(digits, keep - digits);
    return text;
}

vestrel::BaseError* makeExpectedTagError(std::int64_t offset, std::u16string_view name) {
    return xmlError(u"errExpectedTag", u"Could not find the expected XML tag.",
                    {{u"file-offset", offsetText(offset)}, {u"name", std::u16string(name)}});
}

std::int64_t xmlReadOffset(std::istream& stream) {
    return readOffset(stream);
}

void skipWhitespace(std::istream& stream) {
    while (isWhitespace(stream.peek())) {
        stream.get();
    }
}

vestrel::BaseError* checkStream(std::istream& stream) {
    if (stream.good()) {
        return nullptr;
    }
    if (stream.eof()) {
        return xmlError(u"errEndOfStream", u"XML stream unexpectedly ended.", {});
    }
    return cannotRead(stream);
}

} // namespace orvane
