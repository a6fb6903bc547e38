#pragma once

#include "orvane/model/XmlRpcValue.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace orvane {

// The string value that names a struct member, made once and shared by every
// struct with a member of that name: nouns of a kind all have the same few
// names, and each value made costs several allocations and a mutex. A name
// too long or past the table's size gets a value of its own. A name that is
// no valid UTF-8 gives null and the library's fault in env.
XmlRpcValue memberNameValue(xmlrpc_env* env, std::string_view name);

// The process-wide tables of member names (the shared values above, the
// numbers of packed nouns) take names from outside too: each stops growing
// at this size, and longer names are never kept.
constexpr std::size_t kMaxKeptNames = 1024;
constexpr std::size_t kMaxKeptNameLength = 64;

// Finds a kept name by a view of it, without making a string first.
struct KeptNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

} // namespace orvane
