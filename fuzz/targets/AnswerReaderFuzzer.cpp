// An XML-RPC answer's body read by the transport's own reader and by
// xmlrpc-c's parse of a response, whose place the reader took: the two must
// take and refuse the same answers and make the same values of them.
// The reader gets every body as it came; xmlrpc-c, which cannot hold
// characters above U+FFFF, gets them carried first, as the transport once
// did, and is spared what makes it crash.
#include "AnswerReader.h"
#include "BasicPlane.h"
#include "EightByteIntegers.h"
#include "NestingDepth.h"
#include "XmlrpcHeld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <xmlrpc-c/base.h>

namespace {

constexpr int kMaxDepth = 1024;

using fuzzing::Env;
using fuzzing::Value;

struct Outcome {
    Value value;
    bool refused = false;
    int code = 0;
    std::string text; // the server's fault text
};

Outcome readByReader(std::string_view body) {
    Env e;
    orvane::AnswerReader reader(body, kMaxDepth);
    Outcome outcome;
    outcome.value.reset(reader.read(&e.env));
    outcome.refused = e.env.fault_occurred != 0;
    if (const auto& fault = reader.serverFault()) {
        outcome.code = fault->code;
        outcome.text = fault->text;
    }
    if (outcome.refused && (outcome.value || reader.serverFault())) {
        __builtin_trap();
    }
    return outcome;
}

Outcome readByXmlrpcC(std::string_view body) {
    Env e;
    Outcome outcome;
    xmlrpc_value* result = nullptr;
    const char* faultString = nullptr;
    xmlrpc_parse_response2(&e.env, body.data(), body.size(), &result, &outcome.code, &faultString);
    outcome.value.reset(result);
    outcome.refused = e.env.fault_occurred != 0;
    if (faultString != nullptr) {
        outcome.text = faultString;
        std::free(const_cast<char*>(faultString));
    }
    return outcome;
}

// xmlrpc-c reads some doubles a few units in the last place off; the
// reader's are exact.
bool sameDouble(double ours, double theirs) {
    if (std::isnan(ours) || std::isnan(theirs)) {
        return std::isnan(ours) && std::isnan(theirs);
    }
    const double difference = std::fabs(ours - theirs);
    return difference <= 1e-12 * std::fmax(std::fabs(ours), std::fabs(theirs)) ||
           difference < 1e-300;
}

bool same(xmlrpc_value* a, xmlrpc_value* b);

bool sameString(xmlrpc_env* env, xmlrpc_value* a, xmlrpc_value* b) {
    std::size_t lengthA = 0;
    std::size_t lengthB = 0;
    const char* textA = nullptr;
    const char* textB = nullptr;
    xmlrpc_read_string_lp(env, a, &lengthA, &textA);
    xmlrpc_read_string_lp(env, b, &lengthB, &textB);
    const bool equal = std::string_view(textA, lengthA) == std::string_view(textB, lengthB);
    std::free(const_cast<char*>(textA));
    std::free(const_cast<char*>(textB));
    return equal;
}

bool sameBase64(xmlrpc_env* env, xmlrpc_value* a, xmlrpc_value* b) {
    std::size_t lengthA = 0;
    std::size_t lengthB = 0;
    const unsigned char* bytesA = nullptr;
    const unsigned char* bytesB = nullptr;
    xmlrpc_read_base64(env, a, &lengthA, &bytesA);
    xmlrpc_read_base64(env, b, &lengthB, &bytesB);
    const bool equal =
        lengthA == lengthB && (lengthA == 0 || std::memcmp(bytesA, bytesB, lengthA) == 0);
    std::free(const_cast<unsigned char*>(bytesA));
    std::free(const_cast<unsigned char*>(bytesB));
    return equal;
}

// Reads both values with one of xmlrpc-c's typed readers.
template <typename T, typename Read>
std::pair<T, T> readBoth(xmlrpc_env* env, xmlrpc_value* a, xmlrpc_value* b, Read read) {
    T x{};
    T y{};
    read(env, a, &x);
    read(env, b, &y);
    return {x, y};
}

bool sameScalar(xmlrpc_env* env, xmlrpc_value* a, xmlrpc_value* b) {
    switch (xmlrpc_value_type(a)) {
    case XMLRPC_TYPE_INT: {
        const auto [x, y] = readBoth<int>(env, a, b, xmlrpc_read_int);
        return x == y;
    }
    case XMLRPC_TYPE_I8: {
        const auto [x, y] = readBoth<xmlrpc_int64>(env, a, b, xmlrpc_read_i8);
        return x == y;
    }
    case XMLRPC_TYPE_BOOL: {
        const auto [x, y] = readBoth<xmlrpc_bool>(env, a, b, xmlrpc_read_bool);
        return x == y;
    }
    case XMLRPC_TYPE_DOUBLE: {
        const auto [x, y] = readBoth<double>(env, a, b, xmlrpc_read_double);
        return sameDouble(x, y);
    }
    case XMLRPC_TYPE_DATETIME: {
        const auto [x, y] = readBoth<xmlrpc_datetime>(env, a, b, xmlrpc_read_datetime);
        return x.Y == y.Y && x.M == y.M && x.D == y.D && x.h == y.h && x.m == y.m && x.s == y.s &&
               x.u == y.u;
    }
    case XMLRPC_TYPE_STRING:
        return sameString(env, a, b);
    case XMLRPC_TYPE_BASE64:
        return sameBase64(env, a, b);
    default:
        return true;
    }
}

bool sameStruct(xmlrpc_env* env, xmlrpc_value* a, xmlrpc_value* b) {
    const int size = xmlrpc_struct_size(env, a);
    if (size != xmlrpc_struct_size(env, b)) {
        return false;
    }
    for (int i = 0; i < size; ++i) {
        xmlrpc_value* keyA = nullptr;
        xmlrpc_value* keyB = nullptr;
        xmlrpc_value* memberA = nullptr;
        xmlrpc_value* memberB = nullptr;
        xmlrpc_struct_read_member(env, a, static_cast<unsigned>(i), &keyA, &memberA);
        xmlrpc_struct_read_member(env, b, static_cast<unsigned>(i), &keyB, &memberB);
        const Value held[] = {Value(keyA), Value(keyB), Value(memberA), Value(memberB)};
        if (env->fault_occurred || !same(keyA, keyB) || !same(memberA, memberB)) {
            return false;
        }
    }
    return true;
}

bool sameArray(xmlrpc_env* env, xmlrpc_value* a, xmlrpc_value* b) {
    const int size = xmlrpc_array_size(env, a);
    if (size != xmlrpc_array_size(env, b)) {
        return false;
    }
    for (int i = 0; i < size; ++i) {
        xmlrpc_value* itemA = nullptr;
        xmlrpc_value* itemB = nullptr;
        xmlrpc_array_read_item(env, a, static_cast<unsigned>(i), &itemA);
        xmlrpc_array_read_item(env, b, static_cast<unsigned>(i), &itemB);
        const Value held[] = {Value(itemA), Value(itemB)};
        if (env->fault_occurred || !same(itemA, itemB)) {
            return false;
        }
    }
    return true;
}

bool same(xmlrpc_value* a, xmlrpc_value* b) {
    if (xmlrpc_value_type(a) != xmlrpc_value_type(b)) {
        return false;
    }
    Env e;
    switch (xmlrpc_value_type(a)) {
    case XMLRPC_TYPE_STRUCT:
        return sameStruct(&e.env, a, b);
    case XMLRPC_TYPE_ARRAY:
        return sameArray(&e.env, a, b);
    default:
        return sameScalar(&e.env, a, b) && !e.env.fault_occurred;
    }
}

// What the reader refuses on purpose: a document in another encoding than
// UTF-8 (the server writes UTF-8 and says so), and bytes that are no UTF-8
// wherever they stand (xmlrpc-c let some through in text it then dropped).
bool declaresOtherEncoding(std::string_view body) {
    const std::size_t end = body.find("?>");
    const std::size_t encoding = body.find("encoding", 0);
    return body.starts_with("<?xml") && encoding < end &&
           body.substr(encoding, end - encoding).find("UTF-8") == std::string_view::npos &&
           body.substr(encoding, end - encoding).find("utf-8") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const Outcome ours = readByReader(body);

    // xmlrpc-c crashes on these (the reader refuses them itself).
    if (!orvane::isNestedWithin(body, kMaxDepth) || orvane::firstMalformedEightByteInteger(body)) {
        return 0;
    }
    // xmlrpc-c refuses characters above U+FFFF, which the reader carries.
    const std::string carried =
        orvane::mayNeedCarrying(body) ? orvane::carryAboveBasicPlane(body) : std::string(body);
    const Outcome theirs = readByXmlrpcC(carried);
    if (ours.refused != theirs.refused) {
        if (ours.refused && (declaresOtherEncoding(body) || orvane::firstMalformedUtf8(body))) {
            return 0;
        }
        __builtin_trap();
    }
    if (ours.refused) {
        return 0;
    }
    if (ours.code != theirs.code || ours.text != theirs.text || !ours.value != !theirs.value) {
        __builtin_trap();
    }
    if (ours.value && !same(ours.value.get(), theirs.value.get())) {
        __builtin_trap();
    }
    return 0;
}
