#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Small lexical steps over answer XML, shared by the checks that run before
// xmlrpc-c's parse sees an answer (where it runs beside the transport's own
// reader).
namespace orvane::xmlscan {

// The position just past the terminator, or npos when it never comes.
std::size_t skipPast(std::string_view xml, std::size_t from, std::string_view terminator);

// The position of the ">" that ends the tag starting at from; quoted
// attribute values may hold ">".
std::size_t tagEnd(std::string_view xml, std::size_t from);

struct Tag {
    enum class Kind { start, end, empty, declaration };
    Kind kind;
    std::size_t at;  // its "<"
    std::size_t end; // its ">"; npos for a declaration that never ends
};

// Calls visit(tag) for every tag outside comments, CDATA sections and
// processing instructions, in order, until visit returns false or the text
// ends. A tag that never ends ends the walk (a declaration is visited first).
template <class Visit> void walkTags(std::string_view xml, Visit&& visit) {
    std::size_t at = 0;
    while (at < xml.size()) {
        const void* found = std::memchr(xml.data() + at, '<', xml.size() - at);
        if (found == nullptr) {
            return;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(found) - xml.data());
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<!--")) {
            at = skipPast(xml, at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = skipPast(xml, at + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            at = skipPast(xml, at + 2, "?>");
        } else {
            Tag tag{Tag::Kind::start, at, std::string_view::npos};
            if (rest.starts_with("<!")) {
                tag.kind = Tag::Kind::declaration;
                tag.end = tagEnd(xml, at + 1);
            } else if (rest.starts_with("</")) {
                tag.kind = Tag::Kind::end;
                tag.end = xml.find('>', at + 2);
            } else {
                tag.end = tagEnd(xml, at + 1);
                if (tag.end != std::string_view::npos && xml[tag.end - 1] == '/') {
                    tag.kind = Tag::Kind::empty;
                }
            }
            if (tag.kind != Tag::Kind::declaration && tag.end == std::string_view::npos) {
                return;
            }
            if (!visit(tag) || tag.end == std::string_view::npos) {
                return;
            }
            at = tag.end + 1;
        }
        if (at == std::string_view::npos) {
            return;
        }
    }
}

} // namespace orvane::xmlscan
