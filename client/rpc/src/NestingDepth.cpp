#include "NestingDepth.h"

#include "XmlScan.h"

namespace orvane {

bool isNestedWithin(std::string_view xml, int limit) {
    int depth = 0;
    bool within = true;
    xmlscan::walkTags(xml, [&](const xmlscan::Tag& tag) {
        switch (tag.kind) {
        case xmlscan::Tag::Kind::declaration:
            within = false;
            break;
        case xmlscan::Tag::Kind::end:
            --depth;
            break;
        case xmlscan::Tag::Kind::start:
            within = ++depth <= limit;
            break;
        case xmlscan::Tag::Kind::empty:
            break;
        }
        return within;
    });
    return within;
}

} // namespace orvane
