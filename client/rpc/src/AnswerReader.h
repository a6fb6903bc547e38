#pragma once

#include "AnswerFault.h"
#include "AnswerScanner.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <xmlrpc-c/base.h>

namespace orvane {

// Reads an XML-RPC answer (a methodResponse document) in one pass into
// xmlrpc-c's values, as xmlrpc-c's own parse of a response would: the same
// forms taken and refused, the same tree. Faults in the XML itself come
// before faults in what it says, as when a whole tree is built first.
// Elements nest at most maxDepth deep.
class PackedNoun;
using PackedNouns = std::vector<PackedNoun>;

// The packed nouns a value made by AnswerReader::packNouns points to, or
// null for any other value.
PackedNouns* packedNounsIn(xmlrpc_value* value);

class AnswerReader {
public:
    AnswerReader(std::string_view xml, int maxDepth);
    ~AnswerReader();
    AnswerReader(const AnswerReader&) = delete;
    AnswerReader& operator=(const AnswerReader&) = delete;

    // The answer's result, a new reference the caller releases. Null for a
    // fault response (serverFault() then holds the server's code and text)
    // and for an answer that cannot be read (env then holds a parse fault).
    xmlrpc_value* read(xmlrpc_env* env);
    const std::optional<AnswerFault>& serverFault() const { return serverFault_; }

    // The array of nouns under the member named list, in the struct under
    // the result's member named wrapper, is read into packed nouns where
    // AnswerPacker reads it: the member then holds a C pointer value to them
    // (packedNounsIn), else the array as always.
    void packNouns(std::string wrapper, std::string list);

private:
    struct Release {
        void operator()(xmlrpc_value* value) const { xmlrpc_DECREF(value); }
    };
    using Value = std::unique_ptr<xmlrpc_value, Release>;

    Value response();
    Value params();
    Value param();
    void fault();
    Value value();
    Value typed(std::string_view type);
    Value scalar(std::string_view type);
    Value structure();
    bool member(xmlrpc_value* structure);
    std::optional<std::string> memberName();
    Value array();
    bool data(xmlrpc_value* array);
    bool endsHere(const char* refusal);
    bool refuse(std::string text);
    Value made(xmlrpc_value* value);

    Value memberValue(const std::optional<std::string>& name);
    Value packedList();

    AnswerScanner scanner_;
    std::string packWrapper_;
    std::string packList_;
    // How deep in structs and arrays the reading is, and whether within
    // the wrapper's value.
    int nesting_ = 0;
    bool inWrapper_ = false;
    xmlrpc_env env_;
    std::optional<AnswerFault> meaningFault_;
    std::optional<AnswerFault> serverFault_;
};

} // namespace orvane
