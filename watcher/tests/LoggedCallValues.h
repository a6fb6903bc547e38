#pragma once

// What the stand-in's call log holds of a call, as text to compare: a
// parameter, or a member of the struct it is (or of the struct that member
// names).

#include "orvane/model/XmlRpcValue.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <xmlrpc-c/base.h>

namespace orvane::watcher::testing {

inline std::string text(xmlrpc_value* value) {
    XmlRpcEnv env;
    switch (xmlrpc_value_type(value)) {
    case XMLRPC_TYPE_STRING: {
        const char* read = nullptr;
        xmlrpc_read_string(env.get(), value, &read);
        std::string out = read != nullptr ? read : "";
        std::free(const_cast<char*>(read));
        return out;
    }
    case XMLRPC_TYPE_BOOL: {
        xmlrpc_bool flag = 0;
        xmlrpc_read_bool(env.get(), value, &flag);
        return flag ? "true" : "false";
    }
    case XMLRPC_TYPE_I8: {
        xmlrpc_int64 number = 0;
        xmlrpc_read_i8(env.get(), value, &number);
        return std::to_string(number);
    }
    case XMLRPC_TYPE_INT: {
        int number = 0;
        xmlrpc_read_int(env.get(), value, &number);
        return std::to_string(number);
    }
    default:
        return "(value)";
    }
}

// "(no call)" for a call not logged, "(no param)" for a parameter it lacks,
// "-" for a member it lacks.
inline std::string member(const XmlRpcValue& params, std::initializer_list<const char*> keys,
                          int index = 0) {
    if (!params) {
        return "(no call)";
    }
    XmlRpcEnv env;
    xmlrpc_value* item = nullptr;
    xmlrpc_array_read_item(env.get(), params.get(), index, &item);
    if (env.faultOccurred()) {
        return "(no param)";
    }
    XmlRpcValue holder = XmlRpcValue::adopt(item);
    for (const char* key : keys) {
        xmlrpc_value* next = nullptr;
        xmlrpc_struct_find_value(env.get(), item, key, &next);
        if (next == nullptr) {
            return "-";
        }
        holder = XmlRpcValue::adopt(next);
        item = next;
    }
    return text(item);
}

} // namespace orvane::watcher::testing
