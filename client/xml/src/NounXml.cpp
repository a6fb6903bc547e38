#include "orvane/xml/NounXml.h"

#include "CanonicalNounReader.h"
#include "orvane/model/NounPrototypeRegistry.h"
#include "orvane/xml/XmlStream.h"
#include "vestrel/TextEncoding.h"

#include <istream>
#include <locale>
#include <sstream>
#include <streambuf>

namespace orvane {
namespace {

constexpr std::string_view kNounTag = "noun";
constexpr std::string_view kTypeTag = "type";
constexpr std::string_view kVectorTag = "noun-vector";

// An input buffer over bytes the caller keeps alive, seekable for the
// reader's look-backs.
class ViewInputBuffer : public std::streambuf {
public:
    explicit ViewInputBuffer(std::string_view text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios::seekdir direction,
                     std::ios::openmode mode) override {
        if (!(mode & std::ios::in)) {
            return pos_type(off_type(-1));
        }
        const off_type base = direction == std::ios::beg   ? 0
                              : direction == std::ios::cur ? gptr() - eback()
                                                           : egptr() - eback();
        return seekpos(pos_type(base + offset), mode);
    }
    pos_type seekpos(pos_type position, std::ios::openmode mode) override {
        const off_type target = off_type(position);
        if (!(mode & std::ios::in) || target < 0 || target > egptr() - eback()) {
            return pos_type(off_type(-1));
        }
        setg(eback(), eback() + target, egptr());
        return position;
    }
};

std::string chainText(BaseNoun& noun) {
    return vestrel::toNarrow(noun.getType(), vestrel::kEncodingUtf8);
}

vestrel::ValueList propertiesToWrite(BaseNoun& noun) {
    vestrel::ValueList properties = noun.getProperties();
    while (properties.remove(u"Type")) {
    }
    return properties;
}

// The text is written in one pass; it comes out exactly as long as the
// measure says, which the tests hold the writer to.
template <class Write> vestrel::BaseError* writeToText(std::string& text, Write write) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    if (vestrel::BaseError* error = write(stream)) {
        return error;
    }
    text = std::move(stream).str();
    return nullptr;
}

template <class Read> vestrel::BaseError* readFromText(std::string_view text, Read read) {
    ViewInputBuffer buffer(text);
    std::istream stream(&buffer);
    stream.imbue(std::locale::classic());
    return read(stream);
}

// The nouns of a vector after its start tag, until a tag that is no "noun".
vestrel::BaseError* readNounVectorItems(std::istream& stream, NounVector& nouns) {
    for (;;) {
        XmlTag tag;
        if (vestrel::BaseError* error = readTag(stream, tag)) {
            return error;
        }
        if (tag.name != u"noun") {
            // Normally the end tag of the vector.
            return nullptr;
        }
        stream.seekg(tag.startOffset);
        BaseNoun* noun = nullptr;
        if (vestrel::BaseError* error = readNounXml(stream, noun)) {
            return error;
        }
        noun->addReference();
        nouns.push_back(noun);
    }
}

// Nouns in the writer's own form are read straight from the text; at the
// first thing that is not, the stream reader takes over from there.
vestrel::BaseError* readNounVectorText(std::string_view text, std::istream& stream,
                                       NounVector& nouns) {
    constexpr std::string_view kStart = "<noun-vector>";
    if (!text.starts_with(kStart)) {
        return readNounVectorXml(stream, nouns);
    }
    const CanonicalNounReader canonical(text);
    std::size_t at = kStart.size();
    while (text.substr(at).starts_with("<noun>")) {
        BaseNoun* noun = nullptr;
        if (!canonical.read(at, noun)) {
            break;
        }
        noun->addReference();
        nouns.push_back(noun);
    }
    if (text.substr(at).starts_with("</noun-vector>")) {
        return nullptr;
    }
    stream.seekg(static_cast<std::streamoff>(at));
    return readNounVectorItems(stream, nouns);
}

// Reads a tag that must have the given name (and be an end tag when
// endTag is set).
vestrel::BaseError* expectTag(std::istream& stream, std::u16string_view name, bool endTag) {
    XmlTag tag;
    if (vestrel::BaseError* error = readTag(stream, tag)) {
        return error;
    }
    if (tag.name != name || (endTag && !tag.isEndTag)) {
        return makeExpectedTagError(xmlReadOffset(stream), name);
    }
    return nullptr;
}

} // namespace

std::size_t measureNounXml(BaseNoun& noun) {
    return measureStartTag(kNounTag, nullptr, false) +
           measureTextElement(kTypeTag, chainText(noun)) +
           measureProperties(propertiesToWrite(noun)) + measureEndTag(kNounTag);
}

vestrel::BaseError* writeNounBodyXml(std::ostream& stream, BaseNoun& noun) {
    if (vestrel::BaseError* error = writeTextElement(stream, kTypeTag, chainText(noun))) {
        return error;
    }
    return writeProperties(stream, propertiesToWrite(noun));
}

vestrel::BaseError* writeNounXml(std::ostream& stream, BaseNoun& noun) {
    vestrel::BaseError* error = writeStartTag(stream, kNounTag, nullptr, false);
    if (error == nullptr) {
        error = writeNounBodyXml(stream, noun);
    }
    return error != nullptr ? error : writeEndTag(stream, kNounTag);
}

std::size_t measureNounVectorXml(const NounVector& nouns) {
    std::size_t total = measureStartTag(kVectorTag, nullptr, false) + measureEndTag(kVectorTag);
    for (BaseNoun* noun : nouns) {
        total += measureNounXml(*noun);
    }
    return total;
}

vestrel::BaseError* writeNounVectorXml(std::ostream& stream, const NounVector& nouns) {
    if (vestrel::BaseError* error = writeStartTag(stream, kVectorTag, nullptr, false)) {
        return error;
    }
    for (BaseNoun* noun : nouns) {
        if (vestrel::BaseError* error = writeNounXml(stream, *noun)) {
            return error;
        }
    }
    return writeEndTag(stream, kVectorTag);
}

vestrel::BaseError* readNounXml(std::istream& stream, BaseNoun*& noun) {
    XmlTag start;
    if (vestrel::BaseError* error = readTag(stream, start)) {
        return error;
    }
    if (start.name != u"noun") {
        return makeExpectedTagError(xmlReadOffset(stream), u"noun");
    }
    XmlTag typeTag;
    std::u16string chain;
    if (vestrel::BaseError* error = readElementText(stream, typeTag, chain)) {
        return error;
    }
    if (typeTag.name != u"type") {
        return makeExpectedTagError(xmlReadOffset(stream), u"type");
    }
    if (vestrel::BaseError* error = NounPrototypeRegistry::instance()->createNoun(chain, noun)) {
        return error;
    }
    vestrel::ValueList properties;
    if (vestrel::BaseError* error = readProperties(stream, properties)) {
        return error;
    }
    noun->setProperties(properties);
    return expectTag(stream, u"noun", true);
}

vestrel::BaseError* readNounVectorXml(std::istream& stream, NounVector& nouns) {
    if (vestrel::BaseError* error = expectTag(stream, u"noun-vector", false)) {
        return error;
    }
    return readNounVectorItems(stream, nouns);
}

vestrel::BaseError* nounToXmlText(BaseNoun& noun, std::string& text) {
    return writeToText(text, [&noun](std::ostream& stream) { return writeNounXml(stream, noun); });
}

vestrel::BaseError* xmlTextToNoun(std::string_view text, BaseNoun*& noun) {
    std::size_t at = 0;
    if (CanonicalNounReader(text).read(at, noun)) {
        return nullptr;
    }
    return readFromText(text, [&noun](std::istream& stream) { return readNounXml(stream, noun); });
}

vestrel::BaseError* nounsToXmlText(const NounVector& nouns, std::string& text) {
    return writeToText(
        text, [&nouns](std::ostream& stream) { return writeNounVectorXml(stream, nouns); });
}

vestrel::BaseError* xmlTextToNouns(std::string_view text, NounVector& nouns) {
    return readFromText(
        text, [&](std::istream& stream) { return readNounVectorText(text, stream, nouns); });
}

} // namespace orvane
