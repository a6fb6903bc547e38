#pragma once

// How XML-RPC values of the server's answers become nouns, and how property
// values become XML-RPC values (values become named values in
// XmlRpcProperty.h). Each returns an error (null on success), unwrapped:
// the operation that uses it wraps it in its own error.

#include "orvane/model/BaseNoun.h"
#include "orvane/model/XmlRpcProperty.h"
#include "orvane/model/XmlRpcValue.h"
#include "vestrel/BaseError.h"
#include "vestrel/PropertyValue.h"
#include "vestrel/ValueList.h"

#include <xmlrpc-c/base.h>

namespace orvane {

// A 64-bit integer becomes a struct whose one member ":long" holds its
// decimal text; a value of kind none is refused.
vestrel::BaseError* writePropertyValue(const vestrel::PropertyValue& property, XmlRpcValue& value);
// A noun of the class the struct's "Type" names, holding the struct; its
// one reference is in the calling thread's release pool. A null value
// leaves the noun as it was.
vestrel::BaseError* structToNoun(xmlrpc_value* value, BaseNoun*& noun);

} // namespace orvane
