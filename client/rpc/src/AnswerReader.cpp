#include "AnswerReader.h"

#include "AnswerPacker.h"
#include "WireScalar.h"

#include <cstdlib>
#include <utility>

namespace orvane {
namespace {

using Token = AnswerScanner::Token;

std::string element(std::string_view name) {
    return "<" + std::string(name) + ">";
}

void dropPacked(void* /*context*/, void* nouns) {
    delete static_cast<PackedNouns*>(nouns);
}

} // namespace

PackedNouns* packedNounsIn(xmlrpc_value* value) {
    if (value == nullptr || xmlrpc_value_type(value) != XMLRPC_TYPE_C_PTR) {
        return nullptr;
    }
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    void* nouns = nullptr;
    xmlrpc_read_cptr(&env, value, &nouns);
    const bool read = env.fault_occurred == 0;
    xmlrpc_env_clean(&env);
    return read ? static_cast<PackedNouns*>(nouns) : nullptr;
}

AnswerReader::AnswerReader(std::string_view xml, int maxDepth) : scanner_(xml, maxDepth) {
    xmlrpc_env_init(&env_);
}

AnswerReader::~AnswerReader() {
    xmlrpc_env_clean(&env_);
}

void AnswerReader::packNouns(std::string wrapper, std::string list) {
    packWrapper_ = std::move(wrapper);
    packList_ = std::move(list);
}

AnswerReader::Value AnswerReader::packedList() {
    const AnswerScanner before = scanner_;
    auto nouns = std::make_unique<PackedNouns>();
    if (AnswerPacker(scanner_).list(*nouns)) {
        xmlrpc_value* pointer = xmlrpc_cptr_new_dtor(&env_, nouns.get(), dropPacked, nullptr);
        if (!env_.fault_occurred) {
            // The value owns them now; dropPacked deletes them with it.
            static_cast<void>(nouns.release());
        }
        return made(pointer);
    }
    // Read again into values, which words whatever is wrong with it.
    scanner_ = before;
    return value();
}

xmlrpc_value* AnswerReader::read(xmlrpc_env* env) {
    Value result = response();
    if (!result && !serverFault_) {
        scanner_.finish();
    }
    const AnswerFault* fault = nullptr;
    if (scanner_.failed()) {
        fault = &scanner_.fault();
    } else if (meaningFault_) {
        fault = &*meaningFault_;
    }
    if (fault != nullptr) {
        serverFault_.reset();
        xmlrpc_env_set_fault(env, fault->code, fault->text.c_str());
        return nullptr;
    }
    return result.release();
}

bool AnswerReader::refuse(std::string text) {
    if (!meaningFault_) {
        meaningFault_ = AnswerFault{XMLRPC_PARSE_ERROR, std::move(text)};
    }
    return false;
}

AnswerReader::Value AnswerReader::made(xmlrpc_value* value) {
    if (env_.fault_occurred && !meaningFault_) {
        meaningFault_ = AnswerFault{env_.fault_code, env_.fault_string};
    }
    return Value(env_.fault_occurred ? nullptr : value);
}

// Reads on to the end tag of the element just begun, which may hold text
// but no other element.
bool AnswerReader::endsHere(const char* refusal) {
    const Token token = scanner_.next();
    if (token == Token::start) {
        return refuse(refusal);
    }
    return token == Token::end;
}

AnswerReader::Value AnswerReader::response() {
    if (scanner_.first() != Token::start) {
        return nullptr;
    }
    if (scanner_.name() != "methodResponse") {
        refuse("XML-RPC response must consist of a <methodResponse> element.  This has a " +
               element(scanner_.name()) + " instead.");
        return nullptr;
    }
    Value result;
    bool read = false;
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start) {
            return nullptr;
        }
        if (read) {
            refuse("<methodResponse> has 2 children, should have 1.");
            return nullptr;
        }
        read = true;
        if (scanner_.name() == "params") {
            result = params();
            if (!result) {
                return nullptr;
            }
        } else if (scanner_.name() == "fault") {
            fault();
            if (!serverFault_) {
                return nullptr;
            }
        } else {
            refuse("<methodResponse> contains " + element(scanner_.name()) +
                   ", neither <params> nor <fault>.");
            return nullptr;
        }
    }
    if (!read) {
        refuse("<methodResponse> has 0 children, should have 1.");
        return nullptr;
    }
    if (scanner_.next() != Token::finished) {
        serverFault_.reset();
        return nullptr;
    }
    return result;
}

AnswerReader::Value AnswerReader::params() {
    Value result;
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start) {
            return nullptr;
        }
        if (scanner_.name() != "param") {
            refuse("Expected element of type <param>, found " + element(scanner_.name()));
            return nullptr;
        }
        if (result) {
            refuse("Contains 2 items.  It should have 1.");
            return nullptr;
        }
        result = param();
        if (!result) {
            return nullptr;
        }
    }
    if (!result) {
        refuse("Contains 0 items.  It should have 1.");
    }
    return result;
}

AnswerReader::Value AnswerReader::param() {
    const Token token = scanner_.next();
    if (token == Token::end) {
        refuse("Expected <param> to have 1 children, found 0");
        return nullptr;
    }
    if (token != Token::start) {
        return nullptr;
    }
    if (scanner_.name() != "value") {
        refuse("Expected <param> to hold a <value>, found " + element(scanner_.name()));
        return nullptr;
    }
    Value result = value();
    if (result && !endsHere("Expected <param> to have 1 children, found 2")) {
        return nullptr;
    }
    return result;
}

void AnswerReader::fault() {
    const Token token = scanner_.next();
    if (token == Token::end) {
        refuse("<fault> element should have 1 child, but it has 0.");
        return;
    }
    if (token != Token::start) {
        return;
    }
    if (scanner_.name() != "value") {
        refuse("<fault> holds " + element(scanner_.name()) + ", not a <value>.");
        return;
    }
    const Value content = value();
    if (!content || !endsHere("<fault> element should have 1 child, but it has 2.")) {
        return;
    }
    if (xmlrpc_value_type(content.get()) != XMLRPC_TYPE_STRUCT) {
        refuse("<value> element of <fault> response is not of structure type");
        return;
    }
    xmlrpc_value* code = nullptr;
    xmlrpc_value* text = nullptr;
    xmlrpc_struct_find_value(&env_, content.get(), "faultCode", &code);
    xmlrpc_struct_find_value(&env_, content.get(), "faultString", &text);
    const Value codeHeld(code);
    const Value textHeld(text);
    if (code == nullptr || text == nullptr) {
        refuse(std::string("Invalid struct for <fault> value.  No member of struct has key '") +
               (code == nullptr ? "faultCode" : "faultString") + "'");
        return;
    }
    if (xmlrpc_value_type(code) != XMLRPC_TYPE_INT) {
        refuse("Invalid struct for <fault> value.  Invalid value for 'faultCode' member.  "
               "Value of type " +
               std::string(xmlrpc_type_name(xmlrpc_value_type(code))) +
               " supplied where type INT was expected.");
        return;
    }
    if (xmlrpc_value_type(text) != XMLRPC_TYPE_STRING) {
        refuse("Invalid struct for <fault> value.  Invalid value for 'faultString' member.  "
               "Value of type " +
               std::string(xmlrpc_type_name(xmlrpc_value_type(text))) +
               " supplied where string type was expected.");
        return;
    }
    AnswerFault server;
    const char* string = nullptr;
    std::size_t length = 0;
    xmlrpc_read_int(&env_, code, &server.code);
    xmlrpc_read_string_lp(&env_, text, &length, &string);
    if (env_.fault_occurred) {
        made(nullptr);
        return;
    }
    server.text.assign(string, length);
    std::free(const_cast<char*>(string)); // xmlrpc-c hands out malloc memory
    serverFault_ = std::move(server);
}

// Reads a <value> just begun: its one element, or its text as a string.
AnswerReader::Value AnswerReader::value() {
    scanner_.text().clear();
    Value result;
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start) {
            return nullptr;
        }
        if (result) {
            refuse("<value> has 2 child elements.  Only zero or one make sense.");
            return nullptr;
        }
        result = typed(scanner_.name());
        if (!result) {
            return nullptr;
        }
    }
    if (!result) {
        const std::string_view text = scanner_.text().text();
        return made(xmlrpc_string_new_lp(&env_, text.size(), text.data()));
    }
    return result;
}

AnswerReader::Value AnswerReader::typed(std::string_view type) {
    if (type == "struct" || type == "array") {
        ++nesting_;
        Value made = type == "struct" ? structure() : array();
        --nesting_;
        return made;
    }
    if (WireScalar::isScalar(type)) {
        return scalar(type);
    }
    refuse("Unknown value type -- XML element is named " + element(type));
    return nullptr;
}

AnswerReader::Value AnswerReader::scalar(std::string_view type) {
    scanner_.text().clear();
    if (!endsHere("The child of a <value> element is neither <array> nor <struct>, but has 1 "
                  "child elements of its own.")) {
        return nullptr;
    }
    AnswerFault fault;
    const std::string_view text = scanner_.text().text();
    Value result = made(WireScalar::make(&env_, type, text, fault));
    if (fault.code != 0) {
        refuse(std::move(fault.text));
    }
    return result;
}

AnswerReader::Value AnswerReader::structure() {
    Value result = made(xmlrpc_struct_new(&env_));
    if (!result) {
        return nullptr;
    }
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start) {
            return nullptr;
        }
        if (scanner_.name() != "member") {
            refuse(element(scanner_.name()) + " element found where only <member> makes sense");
            return nullptr;
        }
        if (!member(result.get())) {
            return nullptr;
        }
    }
    return result;
}

// Reads a <member> just begun: a <name> and a <value> in either order.
bool AnswerReader::member(xmlrpc_value* structure) {
    std::optional<std::string> name;
    Value content;
    int children = 0;
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start) {
            return false;
        }
        ++children;
        if (scanner_.name() == "name" && !name) {
            name = memberName();
            if (!name) {
                return false;
            }
        } else if (scanner_.name() == "value" && !content) {
            content = memberValue(name);
            if (!content) {
                return false;
            }
        } else {
            return refuse("<member> element has " + std::to_string(children) +
                          " children.  Only one <name> and one <value> make sense.");
        }
    }
    if (!name || !content) {
        return refuse("<member> element has " + std::to_string(children) +
                      " children.  Only one <name> and one <value> make sense.");
    }
    xmlrpc_struct_set_value_n(&env_, structure, name->data(), name->size(), content.get());
    if (env_.fault_occurred) {
        made(nullptr);
        return false;
    }
    return true;
}

// The <value> of a member just begun; name is the member's when it came
// first.
AnswerReader::Value AnswerReader::memberValue(const std::optional<std::string>& name) {
    if (packList_.empty() || !name) {
        return value();
    }
    if (nesting_ == 2 && inWrapper_ && *name == packList_) {
        return packedList();
    }
    if (nesting_ != 1 || *name != packWrapper_) {
        return value();
    }
    inWrapper_ = true;
    Value content = value();
    inWrapper_ = false;
    return content;
}

std::optional<std::string> AnswerReader::memberName() {
    scanner_.text().clear();
    if (!endsHere("<name> element has 1 children.  Should have none.")) {
        return std::nullopt;
    }
    return std::string(scanner_.text().text());
}

AnswerReader::Value AnswerReader::array() {
    Value result = made(xmlrpc_array_new(&env_));
    if (!result) {
        return nullptr;
    }
    bool read = false;
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start) {
            return nullptr;
        }
        if (scanner_.name() != "data") {
            refuse("<array> element has " + element(scanner_.name()) +
                   " child.  Only <data> makes sense.");
            return nullptr;
        }
        if (read) {
            refuse("<array> element has 2 children.  Only one <data> makes sense.");
            return nullptr;
        }
        read = true;
        if (!data(result.get())) {
            return nullptr;
        }
    }
    if (!read) {
        refuse("<array> element has 0 children.  Only one <data> makes sense.");
        return nullptr;
    }
    return result;
}

bool AnswerReader::data(xmlrpc_value* array) {
    for (Token token = scanner_.next(); token != Token::end; token = scanner_.next()) {
        if (token != Token::start) {
            return false;
        }
        if (scanner_.name() != "value") {
            return refuse("<data> element has " + element(scanner_.name()) +
                          " child.  Only <value> makes sense.");
        }
        const Value item = value();
        if (!item) {
            return false;
        }
        xmlrpc_array_append_item(&env_, array, item.get());
        if (env_.fault_occurred) {
            made(nullptr);
            return false;
        }
    }
    return true;
}

} // namespace orvane
