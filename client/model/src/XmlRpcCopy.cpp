#include "orvane/model/XmlRpcCopy.h"

#include "MemberNames.h"
#include "orvane/model/RPCInterface.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace orvane {
namespace {

// Nesting beyond this is refused rather than followed: parsed values are
// limited far below it by the library, so only a hand-built cycle gets here.
constexpr int kMaxDepth = 256;

struct FreeDeleter {
    void operator()(const void* block) const { std::free(const_cast<void*>(block)); }
};

XmlRpcValue copyValue(xmlrpc_env* env, xmlrpc_value* value, int depth);

XmlRpcValue copyString(xmlrpc_env* env, xmlrpc_value* value) {
    const std::string bytes = readXmlRpcBytes(env, value);
    if (env->fault_occurred) {
        return {};
    }
    // The _cr form keeps every CR as it is.
    return XmlRpcValue::adopt(xmlrpc_string_new_lp_cr(env, bytes.size(), bytes.data()));
}

XmlRpcValue copyBase64(xmlrpc_env* env, xmlrpc_value* value) {
    std::size_t length = 0;
    const unsigned char* bytes = nullptr;
    xmlrpc_read_base64(env, value, &length, &bytes);
    if (env->fault_occurred) {
        return {};
    }
    std::unique_ptr<const unsigned char, FreeDeleter> owned(bytes);
    return XmlRpcValue::adopt(xmlrpc_base64_new(env, length, bytes));
}

XmlRpcValue copyScalar(xmlrpc_env* env, xmlrpc_value* value) {
    switch (xmlrpc_value_type(value)) {
    case XMLRPC_TYPE_INT: {
        int number = 0;
        xmlrpc_read_int(env, value, &number);
        return env->fault_occurred ? XmlRpcValue()
                                   : XmlRpcValue::adopt(xmlrpc_int_new(env, number));
    }
    case XMLRPC_TYPE_I8: {
        xmlrpc_int64 number = 0;
        xmlrpc_read_i8(env, value, &number);
        return env->fault_occurred ? XmlRpcValue() : XmlRpcValue::adopt(xmlrpc_i8_new(env, number));
    }
    case XMLRPC_TYPE_BOOL: {
        xmlrpc_bool flag = 0;
        xmlrpc_read_bool(env, value, &flag);
        return env->fault_occurred ? XmlRpcValue() : XmlRpcValue::adopt(xmlrpc_bool_new(env, flag));
    }
    case XMLRPC_TYPE_DOUBLE: {
        double number = 0;
        xmlrpc_read_double(env, value, &number);
        return env->fault_occurred ? XmlRpcValue()
                                   : XmlRpcValue::adopt(xmlrpc_double_new(env, number));
    }
    case XMLRPC_TYPE_DATETIME: {
        // The broken-down form is exact; the library's text reader goes
        // through time_t and moves years outside its range.
        xmlrpc_datetime date{};
        xmlrpc_read_datetime(env, value, &date);
        return env->fault_occurred ? XmlRpcValue()
                                   : XmlRpcValue::adopt(xmlrpc_datetime_new(env, date));
    }
    case XMLRPC_TYPE_STRING:
        return copyString(env, value);
    case XMLRPC_TYPE_BASE64:
        return copyBase64(env, value);
    case XMLRPC_TYPE_NIL:
        return XmlRpcValue::adopt(xmlrpc_nil_new(env));
    default:
        // A C pointer has no content to copy; it is shared as it is.
        return XmlRpcValue::share(value);
    }
}

XmlRpcValue copyArray(xmlrpc_env* env, xmlrpc_value* array, int depth) {
    XmlRpcValue copy = XmlRpcValue::adopt(xmlrpc_array_new(env));
    const int size = env->fault_occurred ? 0 : xmlrpc_array_size(env, array);
    for (int i = 0; i < size && !env->fault_occurred; ++i) {
        xmlrpc_value* item = nullptr;
        xmlrpc_array_read_item(env, array, static_cast<unsigned>(i), &item);
        if (env->fault_occurred) {
            break;
        }
        XmlRpcValue owned = XmlRpcValue::adopt(item);
        XmlRpcValue itemCopy = copyValue(env, item, depth + 1);
        if (!env->fault_occurred) {
            xmlrpc_array_append_item(env, copy.get(), itemCopy.get());
        }
    }
    return env->fault_occurred ? XmlRpcValue() : copy;
}

XmlRpcValue copyStruct(xmlrpc_env* env, xmlrpc_value* strct, int depth) {
    XmlRpcValue copy = XmlRpcValue::adopt(xmlrpc_struct_new(env));
    const int size = env->fault_occurred ? 0 : xmlrpc_struct_size(env, strct);
    for (int i = 0; i < size && !env->fault_occurred; ++i) {
        // The borrowing accessor leaves the original's counts untouched, so
        // several threads may copy one struct at once.
        xmlrpc_value* key = nullptr;
        xmlrpc_value* member = nullptr;
        xmlrpc_struct_get_key_and_value(env, strct, i, &key, &member);
        if (env->fault_occurred) {
            break;
        }
        const std::string name = readXmlRpcBytes(env, key);
        XmlRpcValue memberCopy =
            env->fault_occurred ? XmlRpcValue() : copyValue(env, member, depth + 1);
        const XmlRpcValue nameValue =
            env->fault_occurred ? XmlRpcValue() : memberNameValue(env, name);
        if (!env->fault_occurred) {
            xmlrpc_struct_set_value_v(env, copy.get(), nameValue.get(), memberCopy.get());
        }
    }
    return env->fault_occurred ? XmlRpcValue() : copy;
}

XmlRpcValue copyValue(xmlrpc_env* env, xmlrpc_value* value, int depth) {
    if (depth > kMaxDepth) {
        xmlrpc_env_set_fault(env, XMLRPC_LIMIT_EXCEEDED_ERROR, "value nested too deeply to copy");
        return {};
    }
    switch (xmlrpc_value_type(value)) {
    case XMLRPC_TYPE_ARRAY:
        return copyArray(env, value, depth);
    case XMLRPC_TYPE_STRUCT:
        return copyStruct(env, value, depth);
    default:
        return copyScalar(env, value);
    }
}

bool isWireScalar(xmlrpc_env* env, xmlrpc_value* value) {
    switch (xmlrpc_value_type(value)) {
    case XMLRPC_TYPE_DOUBLE: {
        double number = 0;
        xmlrpc_read_double(env, value, &number);
        return !env->fault_occurred && std::isfinite(number);
    }
    case XMLRPC_TYPE_DATETIME: {
        xmlrpc_datetime date{};
        xmlrpc_read_datetime(env, value, &date);
        return !env->fault_occurred &&
               isWireDate(vestrel::DateTime(
                   static_cast<std::int32_t>(date.Y), static_cast<std::int32_t>(date.M),
                   static_cast<std::int32_t>(date.D), static_cast<std::int32_t>(date.h),
                   static_cast<std::int32_t>(date.m), static_cast<std::int32_t>(date.s)));
    }
    default:
        return true;
    }
}

bool isWireValueAt(xmlrpc_env* env, xmlrpc_value* value, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    const xmlrpc_type type = xmlrpc_value_type(value);
    if (type != XMLRPC_TYPE_ARRAY && type != XMLRPC_TYPE_STRUCT) {
        return isWireScalar(env, value);
    }
    const int size =
        type == XMLRPC_TYPE_ARRAY ? xmlrpc_array_size(env, value) : xmlrpc_struct_size(env, value);
    for (int i = 0; i < size && !env->fault_occurred; ++i) {
        // Borrowing accessors: the walk leaves every count as it was.
        xmlrpc_value* item = nullptr;
        if (type == XMLRPC_TYPE_ARRAY) {
            item = xmlrpc_array_get_item(env, value, i);
        } else {
            xmlrpc_value* key = nullptr;
            xmlrpc_struct_get_key_and_value(env, value, i, &key, &item);
        }
        if (env->fault_occurred || !isWireValueAt(env, item, depth + 1)) {
            return false;
        }
    }
    return !env->fault_occurred;
}

} // namespace

bool isWireValue(xmlrpc_value* value) {
    if (value == nullptr) {
        return true;
    }
    XmlRpcEnv env;
    return isWireValueAt(env.get(), value, 0);
}

std::string readXmlRpcBytes(xmlrpc_env* env, xmlrpc_value* value) {
    std::size_t length = 0;
    const char* bytes = nullptr;
    xmlrpc_read_string_lp(env, value, &length, &bytes);
    if (env->fault_occurred) {
        return {};
    }
    std::unique_ptr<const char, FreeDeleter> owned(bytes);
    return std::string(bytes, length);
}

XmlRpcValue copyXmlRpcValue(xmlrpc_env* env, xmlrpc_value* value) {
    if (value == nullptr) {
        return {};
    }
    return copyValue(env, value, 0);
}

} // namespace orvane
