#pragma once

// How XML-RPC values, from the server or from a noun's own struct, become
// named values. Each function returns an error (null on success),
// unwrapped: the operation that uses it wraps it in its own error.

#include "vestrel/BaseError.h"
#include "vestrel/PropertyValue.h"
#include "vestrel/ValueList.h"

#include <xmlrpc-c/base.h>

namespace orvane {

// The kind is reset to none first and the name kept; int, boolean, double,
// dateTime and string values give their kind, anything else stays none. A
// double that is no finite number and a date that cannot travel back (see
// isWireDate) are refused with errGetValue.
vestrel::BaseError* readPropertyValue(xmlrpc_value* value, vestrel::PropertyValue& property);
// The key names the value; a key ending in ":long" loses the suffix and its
// string value is read as a 64-bit decimal number (parseLongText; 0 for a
// value that is no string).
vestrel::BaseError* readKeyValue(xmlrpc_value* key, xmlrpc_value* member,
                                 vestrel::PropertyValue& property);
// The members of a struct as named values, in member order (readKeyValue
// for each). A member that cannot be read ends the list there with its
// error; a value that is no struct gives errGetValue.
vestrel::BaseError* readValueList(xmlrpc_value* strct, vestrel::ValueList& list);
// The member named key (readPropertyValue), named key; errNoKeyFound when
// the struct lacks it.
vestrel::BaseError* getStructMember(xmlrpc_value* strct, const char* key,
                                    vestrel::PropertyValue& property);

} // namespace orvane
