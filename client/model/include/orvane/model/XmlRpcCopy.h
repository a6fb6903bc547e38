#pragma once

#include "orvane/model/XmlRpcValue.h"

#include <string>

namespace orvane {

// A copy of a value that shares nothing with the original: arrays and
// structs are rebuilt member by member in the same order, and every scalar
// is built anew from its content, so each copy's reference counts are its
// own and the original is only read. Unlike a serialise-and-parse round
// trip, the copy keeps any date, control character, CR and length exactly.
// On failure the environment carries the fault and the result is empty.
XmlRpcValue copyXmlRpcValue(xmlrpc_env* env, xmlrpc_value* value);

// Whether a value and everything it holds can be sent and read back: every
// double finite, every date a wire date (isWireDate). Nesting deeper than a
// copy follows counts as not.
bool isWireValue(xmlrpc_value* value);

// The bytes of a string value, NULs included; the fault is set when the
// value is no string.
std::string readXmlRpcBytes(xmlrpc_env* env, xmlrpc_value* value);

} // namespace orvane
