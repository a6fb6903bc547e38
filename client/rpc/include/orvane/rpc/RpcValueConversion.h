#pragma once

// How XML-RPC values of the server's answers become property values, value
// lists and nouns, and how property values become XML-RPC values. Each
// returns an error (null on success), unwrapped: the operation that uses it
// wraps it in its own error.

#include "orvane/BaseNoun.h"
#include "orvane/XmlRpcValue.h"
#include "vestrel/BaseError.h"
#include "vestrel/PropertyValue.h"
#include "vestrel/ValueList.h"

#include <xmlrpc-c/base.h>

namespace orvane {

// The kind is reset to none first and the name kept; int, boolean, double,
// dateTime and string values give their kind, anything else stays none.
vestrel::BaseError* readPropertyValue(xmlrpc_value* value, vestrel::PropertyValue& property);
// The key names the value; a key ending in ":long" loses the suffix and its
// string value is read as a 64-bit decimal number (0 for a value that is no
// string).
vestrel::BaseError* readKeyValue(xmlrpc_value* key, xmlrpc_value* member,
                                 vestrel::PropertyValue& property);
// The members of a struct, in order; any other value leaves the list as it
// was. The first member that cannot be read ends the reading.
vestrel::BaseError* readStructValueList(xmlrpc_value* value, vestrel::ValueList& list);
// A 64-bit integer becomes a struct whose one member ":long" holds its
// decimal text; a value of kind none is refused.
vestrel::BaseError* writePropertyValue(const vestrel::PropertyValue& property, XmlRpcValue& value);
// The member named key, named key.
vestrel::BaseError* getStructMember(xmlrpc_value* strct, const char* key,
                                    vestrel::PropertyValue& property);
// A noun of the class the struct's "Type" names, holding the struct; its
// one reference is in the calling thread's release pool. A null value
// leaves the noun as it was.
vestrel::BaseError* structToNoun(xmlrpc_value* value, BaseNoun*& noun);

} // namespace orvane
