#pragma once

#include "orvane/model/XmlRpcValue.h"

#include <string_view>

namespace orvane {

// The string value that names a struct member, made once and shared by every
// struct with a member of that name: nouns of a kind all have the same few
// names, and each value made costs several allocations and a mutex. A name
// too long or past the table's size gets a value of its own. A name that is
// no valid UTF-8 gives null and the library's fault in env.
XmlRpcValue memberNameValue(xmlrpc_env* env, std::string_view name);

} // namespace orvane
