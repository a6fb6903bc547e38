#include "XmlScan.h"

namespace orvane::xmlscan {

std::size_t skipPast(std::string_view xml, std::size_t from, std::string_view terminator) {
    const std::size_t at = xml.find(terminator, from);
    return at == std::string_view::npos ? at : at + terminator.size();
}

std::size_t tagEnd(std::string_view xml, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace orvane::xmlscan
