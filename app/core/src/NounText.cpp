#include "orvane/app/NounText.h"

#include <orvane/xml/NounXml.h>

namespace orvane::app {

vestrel::BaseError* writeNounText(BaseNoun& noun, std::string& text, std::size_t& byteLength) {
    text.clear();
    byteLength = 0;
    if (vestrel::BaseError* error = nounToXmlText(noun, text)) {
        text.clear();
        return error;
    }
    byteLength = text.size();
    return nullptr;
}

vestrel::BaseError* readNounText(std::string_view text, BaseNoun*& noun) {
    return xmlTextToNoun(text, noun);
}

} // namespace orvane::app
