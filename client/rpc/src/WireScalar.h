#pragma once

#include "AnswerFault.h"

#include <string_view>
#include <xmlrpc-c/base.h>

namespace orvane {

// The scalar values of an answer, read from an element's text as xmlrpc-c
// reads them (its forms, limits and fault texts), but in one step each and
// without the C library's locale: dates without a pattern compiled for
// each, and doubles exactly (the nearest double to their text).
class WireScalar {
public:
    // Whether an element of this name holds a scalar.
    static bool isScalar(std::string_view type);
    // The value, a new reference; null with fault set when the text is no
    // value of the type.
    static xmlrpc_value* make(xmlrpc_env* env, std::string_view type, std::string_view text,
                              AnswerFault& fault);

private:
    static xmlrpc_value* makeInt(xmlrpc_env* env, std::string_view text, AnswerFault& fault);
    static xmlrpc_value* makeI8(xmlrpc_env* env, std::string_view text, AnswerFault& fault);
    static xmlrpc_value* makeBoolean(xmlrpc_env* env, std::string_view text, AnswerFault& fault);
    static xmlrpc_value* makeDouble(xmlrpc_env* env, std::string_view text, AnswerFault& fault);
    static xmlrpc_value* makeDateTime(xmlrpc_env* env, std::string_view text, AnswerFault& fault);
    static xmlrpc_value* makeBase64(xmlrpc_env* env, std::string_view text, AnswerFault& fault);
};

} // namespace orvane
