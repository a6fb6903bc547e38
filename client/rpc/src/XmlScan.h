#pragma once

#include <cstddef>
#include <string_view>

// Small lexical steps over answer XML, shared by the checks that run before
// xmlrpc-c sees an answer.
namespace orvane::xmlscan {

// The position just past the terminator, or npos when it never comes.
std::size_t skipPast(std::string_view xml, std::size_t from, std::string_view terminator);

// The position of the ">" that ends the tag starting at from; quoted
// attribute values may hold ">".
std::size_t tagEnd(std::string_view xml, std::size_t from);

} // namespace orvane::xmlscan
