// An XML-RPC answer's body read by the transport's reader twice: into
// values, and with a legend part's nouns packed straight from the text. The
// two must take and refuse the same answers with the same faults; where
// the nouns were packed, each must be its value's struct packed, and the
// rest of the answer the same.
#include "AnswerReader.h"
#include "XmlrpcHeld.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <orvane/model/PackedNoun.h>
#include <string>
#include <string_view>
#include <xmlrpc-c/base.h>

namespace {

constexpr int kMaxDepth = 1024;

using fuzzing::Env;
using fuzzing::Value;

struct Outcome {
    Value value;
    int code = 0;
    std::string text;
    std::optional<orvane::AnswerFault> server;
};

Outcome read(std::string_view body, bool pack) {
    Env e;
    orvane::AnswerReader reader(body, kMaxDepth);
    if (pack) {
        reader.packNouns("success", "Messages");
    }
    Outcome outcome;
    outcome.value.reset(reader.read(&e.env));
    if (e.env.fault_occurred) {
        outcome.code = e.env.fault_code;
        outcome.text = e.env.fault_string;
    }
    outcome.server = reader.serverFault();
    return outcome;
}

// The member of a struct, or null.
Value member(xmlrpc_value* strct, const char* name) {
    if (strct == nullptr || xmlrpc_value_type(strct) != XMLRPC_TYPE_STRUCT) {
        return nullptr;
    }
    Env e;
    xmlrpc_value* found = nullptr;
    xmlrpc_struct_find_value(&e.env, strct, name, &found);
    return Value(found);
}

// The packed form of the whole value, which tells equal trees; nothing when
// it holds what does not pack.
std::optional<std::string> packed(xmlrpc_value* value) {
    std::string bytes;
    if (value == nullptr || !orvane::PackedNoun::appendValue(value, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

void setAside(xmlrpc_value* wrapper) {
    Env e;
    const Value none(xmlrpc_nil_new(&e.env));
    xmlrpc_struct_set_value(&e.env, wrapper, "Messages", none.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const Outcome asValues = read(body, false);
    const Outcome packing = read(body, true);
    if (asValues.code != packing.code || asValues.text != packing.text ||
        asValues.server.has_value() != packing.server.has_value() ||
        (!asValues.value) != (!packing.value)) {
        __builtin_trap();
    }
    if (!packing.value) {
        return 0;
    }
    const Value packingWrapper = member(packing.value.get(), "success");
    const Value list = member(packingWrapper.get(), "Messages");
    if (const orvane::PackedNouns* nouns = orvane::packedNounsIn(list.get())) {
        const Value valuesWrapper = member(asValues.value.get(), "success");
        const Value items = member(valuesWrapper.get(), "Messages");
        Env e;
        if (!items || xmlrpc_value_type(items.get()) != XMLRPC_TYPE_ARRAY ||
            xmlrpc_array_size(&e.env, items.get()) != static_cast<int>(nouns->size())) {
            __builtin_trap();
        }
        for (std::size_t i = 0; i < nouns->size(); ++i) {
            xmlrpc_value* item = nullptr;
            xmlrpc_array_read_item(&e.env, items.get(), static_cast<unsigned>(i), &item);
            const Value held(item);
            if (packed(item) != (*nouns)[i].bytes()) {
                __builtin_trap();
            }
        }
        setAside(valuesWrapper.get());
        setAside(packingWrapper.get());
    }
    if (packed(asValues.value.get()) != packed(packing.value.get())) {
        __builtin_trap();
    }
    return 0;
}
