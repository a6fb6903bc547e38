#pragma once

// Noun XML: the program's own text form of one noun or of a noun vector,
// for documents, the private clipboard format and the recent-noun history.
//
//   <noun-vector><noun><type>chain</type><property>...</property>...</noun>...</noun-vector>
//
// No declaration and no whitespace. Every text, the class chain included,
// is UTF-8 with entities; integers travel in full, doubles with 6
// significant digits, members of other types (array, base64, struct) are
// not written. A read noun is of the first class in the chain that the
// prototype registry knows, and its "Type" is that class's own chain.

#include "orvane/model/BaseNoun.h"
#include "vestrel/BaseError.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace orvane {

// Writes the noun in one pass (the text is exactly as long as
// measureNounXml says) and, on success, sets the text; on error the text
// is left unchanged.
vestrel::BaseError* nounToXmlText(BaseNoun& noun, std::string& text);
// The read noun's one reference is in the calling thread's release pool.
// Text in the writer's own form is read straight from the bytes; anything
// else goes through readNounXml, with the same result and errors.
vestrel::BaseError* xmlTextToNoun(std::string_view text, BaseNoun*& noun);
vestrel::BaseError* nounsToXmlText(const NounVector& nouns, std::string& text);
// Appends to the vector (which is not cleared), one reference per noun;
// nouns read before an error stay.
vestrel::BaseError* xmlTextToNouns(std::string_view text, NounVector& nouns);

std::size_t measureNounXml(BaseNoun& noun);
// The "noun" element: its start tag, the body, its end tag.
vestrel::BaseError* writeNounXml(std::ostream& stream, BaseNoun& noun);
// What lies inside a "noun" element: the "type" element, then the property
// elements, stopping at the first error.
vestrel::BaseError* writeNounBodyXml(std::ostream& stream, BaseNoun& noun);
std::size_t measureNounVectorXml(const NounVector& nouns);
vestrel::BaseError* writeNounVectorXml(std::ostream& stream, const NounVector& nouns);

// On an error after the noun was made, noun stays set (its reference is in
// the release pool).
vestrel::BaseError* readNounXml(std::istream& stream, BaseNoun*& noun);
vestrel::BaseError* readNounVectorXml(std::istream& stream, NounVector& nouns);

} // namespace orvane
