// The program's XML stream: tags, element text and property lists as read
// from documents, the clipboard and the recent-noun history.
#include "orvane/xml/XmlStream.h"
#include "vestrel/ReleasePool.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::ReleasePool pool;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream stream(text);
        vestrel::ValueList values;
        orvane::readProperties(stream, values);
    }
    {
        // Tag by tag, reading the text of every start tag, until an error.
        std::istringstream stream(text);
        orvane::XmlTag tag;
        std::u16string elementText;
        while (orvane::readTag(stream, tag) == nullptr) {
            if (!tag.isEndTag && !tag.isEmptyElement &&
                orvane::readElementText(stream, tag, elementText) != nullptr) {
                break;
            }
        }
    }
    orvane::unescapeXml(text);
    return 0;
}
