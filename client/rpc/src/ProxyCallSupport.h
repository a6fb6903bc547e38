#pragma once

// What every operation of the XML-RPC proxy shares: its own error over the
// inner one, and the building of parameter arrays.

#include "orvane/model/BaseNoun.h"
#include "orvane/model/XmlRpcValue.h"
#include "vestrel/BaseError.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace orvane {

// What an operation calls and how it names its failure.
struct ProxyOperation {
    const char* method; // the full method name
    const char16_t* id;
    const char16_t* text;
};

// Null for no inner error; otherwise the operation's error over it.
vestrel::BaseError* wrapError(vestrel::BaseError* inner, const char16_t* id, const char16_t* text);
inline vestrel::BaseError* wrapError(vestrel::BaseError* inner, const ProxyOperation& operation) {
    return wrapError(inner, operation.id, operation.text);
}

// One element of a parameter array and the name its failure shows.
struct Param {
    xmlrpc_value* value;
    const char16_t* name;
};

// A new array holding the parameters in order. A failure to make the array
// or to append an element gives errBuildValue with its name.
vestrel::BaseError* buildArray(const char16_t* arrayName, std::initializer_list<Param> params,
                               XmlRpcValue& array);
vestrel::BaseError* appendToArray(XmlRpcValue& array, xmlrpc_value* item, const char16_t* name);
// The noun's property struct.
vestrel::BaseError* nounStruct(BaseNoun* noun, XmlRpcValue& strct);
vestrel::BaseError* newBoolValue(bool flag, const char16_t* name, XmlRpcValue& value);
// A string of the text in 7-bit ASCII.
vestrel::BaseError* newAsciiValue(std::u16string_view text, const char16_t* name,
                                  XmlRpcValue& value);

} // namespace orvane
