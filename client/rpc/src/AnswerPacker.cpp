#include "AnswerPacker.h"

#include "WireScalar.h"

#include <algorithm>
#include <orvane/model/XmlRpcCopy.h>
#include <orvane/model/XmlRpcValue.h>

namespace orvane {

namespace {

using Token = AnswerScanner::Token;

// As deep as a packed noun goes.
constexpr int kMaxDepth = 64;
constexpr std::string_view kTypeMember = "Type";

// A string value reads CR as LF: such text is left to the value cells.
bool keptAsIs(std::string_view text) {
    return text.find('\r') == std::string_view::npos;
}

} // namespace

bool AnswerPacker::starts(std::string_view name) {
    return scanner_.next() == Token::start && scanner_.name() == name;
}

bool AnswerPacker::ends() {
    return scanner_.next() == Token::end;
}

bool AnswerPacker::list(std::vector<PackedNoun>& nouns) {
    if (!starts("array") || !starts("data")) {
        return false;
    }
    std::string bytes;
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start || scanner_.name() != "value" || !starts("struct")) {
            return false;
        }
        bytes.clear();
        bool typedNoun = false;
        if (!structure(bytes, 0, &typedNoun) || !typedNoun || !ends()) {
            return false;
        }
        nouns.push_back(PackedNoun::fromBytes(bytes));
    }
    // </array>, then the </value> begun.
    return ends() && ends();
}

// Reads a <value> just begun, up to its end tag.
bool AnswerPacker::value(std::string& out, int depth) {
    scanner_.text().clear();
    const Token token = scanner_.next();
    if (token == Token::end) {
        return text(out);
    }
    return token == Token::start && typed(scanner_.name(), out, depth) && ends();
}

bool AnswerPacker::typed(std::string_view type, std::string& out, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    if (type == "struct") {
        return structure(out, depth, nullptr);
    }
    if (type == "array") {
        return array(out, depth);
    }
    return WireScalar::isScalar(type) && scalar(type, out);
}

bool AnswerPacker::text(std::string& out) {
    const std::string_view text = scanner_.text().text();
    if (!keptAsIs(text)) {
        return false;
    }
    PackedNoun::appendString(text, out);
    return true;
}

bool AnswerPacker::scalar(std::string_view type, std::string& out) {
    scanner_.text().clear();
    if (!ends()) {
        return false;
    }
    if (type == "string") {
        return text(out);
    }
    XmlRpcEnv env;
    AnswerFault fault;
    const XmlRpcValue made =
        XmlRpcValue::adopt(WireScalar::make(env.get(), type, scanner_.text().text(), fault));
    // A value the noun would refuse is left for the cells to refuse.
    return !env.faultOccurred() && fault.code == 0 && made && isWireValue(made.get()) &&
           PackedNoun::appendValue(made.get(), out);
}

// Reads a <struct> just begun; typedNoun, when given, tells whether it has
// a string "Type".
bool AnswerPacker::structure(std::string& out, int depth, bool* typedNoun) {
    const std::size_t start = out.size();
    std::vector<std::uint32_t> names;
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start || scanner_.name() != "member" ||
            !member(out, depth, names, typedNoun)) {
            return false;
        }
    }
    PackedNoun::closeStruct(start, names.size(), out);
    return true;
}

// Reads a <member> just begun: its <name>, then its <value>.
bool AnswerPacker::member(std::string& out, int depth, std::vector<std::uint32_t>& names,
                          bool* typedNoun) {
    if (!starts("name")) {
        return false;
    }
    scanner_.text().clear();
    if (!ends()) {
        return false;
    }
    const std::string_view name = scanner_.text().text();
    const bool type = typedNoun != nullptr && name == kTypeMember;
    if (!keptAsIs(name)) {
        return false;
    }
    const std::uint32_t number = PackedNoun::appendMemberName(name, out);
    // A name given twice replaces the first member in place: left to the cells.
    if (number == 0 || std::find(names.begin(), names.end(), number) != names.end()) {
        return false;
    }
    names.push_back(number);
    const std::size_t at = out.size();
    if (!starts("value") || !value(out, depth + 1) || !ends()) {
        return false;
    }
    if (type) {
        *typedNoun = static_cast<xmlrpc_type>(out[at]) == XMLRPC_TYPE_STRING;
    }
    return true;
}

// Reads an <array> just begun.
bool AnswerPacker::array(std::string& out, int depth) {
    const std::size_t start = out.size();
    if (!starts("data")) {
        return false;
    }
    std::uint64_t items = 0;
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start || scanner_.name() != "value" || !value(out, depth + 1)) {
            return false;
        }
        ++items;
    }
    if (!ends()) {
        return false;
    }
    PackedNoun::closeArray(start, items, out);
    return true;
}

} // namespace orvane
