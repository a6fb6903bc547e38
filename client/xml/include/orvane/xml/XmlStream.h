#pragma once

// The program's own small XML writer and reader over narrow byte streams.
// It writes only what it is asked for (no declaration, no whitespace) and
// measures in advance, byte for byte, what it will write, so a caller can
// write into a buffer of exactly that size. The reader reports where in the
// stream a problem lies.
//
// Every operation that can fail returns an error (null on success): a
// LocalizedError of the package "com.vestrel.orvane.xml", severity 5.

#include "vestrel/BaseError.h"
#include "vestrel/PropertyValue.h"
#include "vestrel/ValueList.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr const char16_t* kXmlPackage = u"com.vestrel.orvane.xml";

// A tag name of this many bytes or more is refused (errNameTooLong); an
// attribute name is read up to this many bytes and no further.
inline constexpr int kMaxXmlNameLength = 128;

// One tag as the reader found it.
struct XmlTag {
    // The name's bytes widened as ASCII; empty when no tag was read.
    std::u16string name;
    bool isEndTag = false;
    // The tag ended with "/" right before ">".
    bool isEmptyElement = false;
    // One string value per attribute, in document order.
    vestrel::ValueList attributes;
    // Offset of the tag's "<" (before it is found: where reading began).
    std::int64_t startOffset = 0;

    void clear();
};

// Writing. After every step the stream is checked; a failed stream gives
// errCannotWrite with its write offset. A name that breaks the name rule
// gives errInvalidName before anything of it is written.
vestrel::BaseError* writeStartTag(std::ostream& stream, std::string_view name,
                                  const vestrel::ValueList* attributes, bool emptyElement);
vestrel::BaseError* writeEndTag(std::ostream& stream, std::string_view name);
vestrel::BaseError* writeValue(std::ostream& stream, const vestrel::PropertyValue& value);
// <property><key>name</key><type>value</type></property>, where the value
// element is named "bool", "int", "fpt", "str" or "date"; nothing for a
// value of kind none. Integers are written in full, all 64 bits.
vestrel::BaseError* writeProperty(std::ostream& stream, const vestrel::PropertyValue& value);
vestrel::BaseError* writeProperties(std::ostream& stream, const vestrel::ValueList& values);
// An element holding a UTF-8 text, written with entities.
vestrel::BaseError* writeTextElement(std::ostream& stream, std::string_view name,
                                     std::string_view text);

// Measuring: exactly the bytes the writer writes for the same arguments; 0
// for an invalid name.
std::size_t measureStartTag(std::string_view name, const vestrel::ValueList* attributes,
                            bool emptyElement);
std::size_t measureEndTag(std::string_view name);
std::size_t measureValue(const vestrel::PropertyValue& value);
std::size_t measureProperty(const vestrel::PropertyValue& value);
std::size_t measureProperties(const vestrel::ValueList& values);
std::size_t measureTextElement(std::string_view name, std::string_view text);

// Reading.
vestrel::BaseError* readTag(std::istream& stream, XmlTag& tag);
// The text content of an element, entities replaced and UTF-8 decoded;
// nested markup becomes part of the text. With an empty tag the start tag
// is read first.
vestrel::BaseError* readElementText(std::istream& stream, XmlTag& tag, std::u16string& text);
// One "property" element, its start tag in tag or read when tag is empty.
// An "int" element may hold any 64-bit integer; any element name other
// than "bool", "int", "fpt" and "date" gives a string.
vestrel::BaseError* readProperty(std::istream& stream, XmlTag& tag, vestrel::PropertyValue& value);
// Clears the list and reads "property" elements until a tag of another
// name, which is left for the caller to read next.
vestrel::BaseError* readProperties(std::istream& stream, vestrel::ValueList& values);

// A name start (underscore, colon, letter or any byte from 0x80) followed
// by name characters (also hyphen, full stop, digit).
bool isXmlName(std::string_view text);
// True when the text holds none of the five characters that need entities.
bool needsNoEscape(std::string_view text);
std::string escapeXml(std::string_view text);
// Replaces exactly the five standard entities; any other "&" stays.
std::string unescapeXml(std::string_view text);
// As a stream writes a double by default (6 significant digits), the
// exponent without leading zeros: one million is "1e+6".
std::string doubleToXmlText(double value);
void skipWhitespace(std::istream& stream);
// The read position, also on a stream that has failed or met its end.
std::int64_t xmlReadOffset(std::istream& stream);
// errExpectedTag: a tag other than the one named was found at offset.
vestrel::BaseError* makeExpectedTagError(std::int64_t offset, std::u16string_view name);
// None while the stream is good; errEndOfStream at its end; errCannotRead
// with the read offset when it failed otherwise.
vestrel::BaseError* checkStream(std::istream& stream);

} // namespace orvane
