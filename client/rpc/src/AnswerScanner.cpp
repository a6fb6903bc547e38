#include "AnswerScanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <xmlrpc-c/base.h>

namespace orvane {
namespace {

constexpr std::size_t kMaxQuoted = 40;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names are read in ASCII: no element or attribute of an answer has
// another letter in its name.
enum NameClass : unsigned char { kNone, kStart, kFollow };
constexpr std::array<NameClass, 256> kNameClass = [] {
    std::array<NameClass, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        const bool follow = (c >= '0' && c <= '9') || c == '.' || c == '-';
        table[c] = start ? kStart : follow ? kFollow : kNone;
    }
    return table;
}();

bool isNameStart(char c) {
    return kNameClass[static_cast<unsigned char>(c)] == kStart;
}

bool isNameChar(char c) {
    return kNameClass[static_cast<unsigned char>(c)] != kNone;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
    });
}

bool declaredValueFits(std::size_t pseudoAttribute, std::string_view value) {
    switch (pseudoAttribute) {
    case 0:
        return !value.empty() && std::all_of(value.begin(), value.end(), isNameChar);
    case 1:
        return equalsIgnoringCase(value, "UTF-8");
    default:
        return value == "yes" || value == "no";
    }
}

} // namespace

AnswerScanner::AnswerScanner(std::string_view xml, int maxDepth) : xml_(xml), maxDepth_(maxDepth) {}

AnswerScanner::Token AnswerScanner::fail(std::string_view what) {
    if (fault_.code == 0) {
        fault_.code = XMLRPC_PARSE_ERROR;
        fault_.text = "Not valid XML: ";
        fault_.text += what;
        if (at_ < xml_.size()) {
            fault_.text += " at '";
            fault_.text += xml_.substr(at_, kMaxQuoted);
            fault_.text += "'";
        }
    }
    return Token::failed;
}

AnswerScanner::Token AnswerScanner::failText(const AnswerFault& fault) {
    if (fault_.code == 0) {
        fault_ = fault;
    }
    return Token::failed;
}

void AnswerScanner::skipSpace(std::size_t& at) const {
    while (at < xml_.size() && isSpace(xml_[at])) {
        ++at;
    }
}

std::string_view AnswerScanner::readName(std::size_t& at) const {
    const std::size_t start = at;
    if (at < xml_.size() && isNameStart(xml_[at])) {
        ++at;
        while (at < xml_.size() && isNameChar(xml_[at])) {
            ++at;
        }
    }
    return xml_.substr(start, at - start);
}

bool AnswerScanner::checked(std::string_view data) {
    scratch_.clear();
    if (!scratch_.appendCdata(data)) {
        failText(scratch_.fault());
        return false;
    }
    return true;
}

AnswerScanner::Token AnswerScanner::first() {
    if (!xmlDeclaration() || !misc(true)) {
        return Token::failed;
    }
    if (at_ >= xml_.size()) {
        return fail("no element found");
    }
    if (xml_[at_] != '<') {
        return fail("text before the root element");
    }
    return startTag();
}

// The declaration's pseudo-attributes come in this order, the version
// always; its encoding must be UTF-8, which is how answers are read.
bool AnswerScanner::xmlDeclaration() {
    if (!xml_.starts_with("<?xml") || xml_.size() < 6 || !isSpace(xml_[5])) {
        return true;
    }
    static constexpr std::string_view kNames[] = {"version", "encoding", "standalone"};
    std::size_t at = 5;
    std::size_t next = 0;
    for (;;) {
        const std::size_t before = at;
        skipSpace(at);
        if (xml_.substr(at, 2) == "?>") {
            break;
        }
        at_ = at;
        const std::string_view name = readName(at);
        while (next < 3 && kNames[next] != name) {
            ++next;
        }
        skipSpace(at);
        if (at == before || next == 3 || (before == 5 && name != "version") ||
            xml_.substr(at, 1) != "=") {
            fail("malformed XML declaration");
            return false;
        }
        ++at;
        skipSpace(at);
        const char quote = at < xml_.size() ? xml_[at] : 0;
        const std::size_t close =
            quote == '"' || quote == '\'' ? xml_.find(quote, at + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            fail("malformed XML declaration");
            return false;
        }
        const std::string_view value = xml_.substr(at + 1, close - at - 1);
        if (!declaredValueFits(next, value)) {
            fail(next == 1 ? "encoding other than UTF-8" : "malformed XML declaration");
            return false;
        }
        at = close + 1;
        ++next;
    }
    if (next == 0) {
        at_ = at;
        fail("XML declaration without a version");
        return false;
    }
    at_ = at + 2;
    return true;
}

bool AnswerScanner::misc(bool allowDeclaration) {
    for (;;) {
        skipSpace(at_);
        const std::string_view rest = xml_.substr(at_);
        if (rest.starts_with("<!--")) {
            if (!comment()) {
                return false;
            }
        } else if (rest.starts_with("<?")) {
            if (!processingInstruction()) {
                return false;
            }
        } else if (rest.starts_with("<!") && allowDeclaration) {
            failText({XMLRPC_PARSE_ERROR,
                      "response nested deeper than " + std::to_string(maxDepth_) + " elements"});
            return false;
        } else {
            return true;
        }
    }
}

bool AnswerScanner::comment() {
    const std::size_t end = xml_.find("--", at_ + 4);
    if (end == std::string_view::npos || xml_.substr(end, 3) != "-->") {
        fail(end == std::string_view::npos ? "comment without an end" : "\"--\" in a comment");
        return false;
    }
    if (!checked(xml_.substr(at_ + 4, end - at_ - 4))) {
        return false;
    }
    at_ = end + 3;
    return true;
}

bool AnswerScanner::processingInstruction() {
    std::size_t at = at_ + 2;
    const std::string_view target = readName(at);
    const std::size_t end = xml_.find("?>", at);
    if (target.empty() || equalsIgnoringCase(target, "xml") || end == std::string_view::npos ||
        (at != end && !isSpace(xml_[at]))) {
        fail("malformed processing instruction");
        return false;
    }
    if (!checked(xml_.substr(at, end - at))) {
        return false;
    }
    at_ = end + 2;
    return true;
}

bool AnswerScanner::cdata() {
    const std::size_t end = xml_.find("]]>", at_ + 9);
    if (end == std::string_view::npos) {
        fail("CDATA section without an end");
        return false;
    }
    if (!text_.appendCdata(xml_.substr(at_ + 9, end - at_ - 9))) {
        failText(text_.fault());
        return false;
    }
    at_ = end + 3;
    return true;
}

AnswerScanner::Token AnswerScanner::next() {
    if (failed()) {
        return Token::failed;
    }
    if (pendingEnd_) {
        pendingEnd_ = false;
        name_ = open_.back();
        open_.pop_back();
        return Token::end;
    }
    if (open_.empty()) {
        if (!misc(false)) {
            return Token::failed;
        }
        return at_ == xml_.size() ? Token::finished : fail("junk after the root element");
    }
    for (;;) {
        const void* found = std::memchr(xml_.data() + at_, '<', xml_.size() - at_);
        if (found == nullptr) {
            return fail("element without an end");
        }
        const auto lt = static_cast<std::size_t>(static_cast<const char*>(found) - xml_.data());
        if (lt > at_ && !text_.appendData(xml_.substr(at_, lt - at_))) {
            return failText(text_.fault());
        }
        at_ = lt;
        const std::string_view rest = xml_.substr(at_);
        bool read = true;
        if (rest.starts_with("</")) {
            return endTag();
        } else if (rest.starts_with("<!--")) {
            read = comment();
        } else if (rest.starts_with("<![CDATA[")) {
            read = cdata();
        } else if (rest.starts_with("<?")) {
            read = processingInstruction();
        } else if (rest.starts_with("<!")) {
            return fail("declaration within an element");
        } else {
            return startTag();
        }
        if (!read) {
            return Token::failed;
        }
    }
}

AnswerScanner::Token AnswerScanner::startTag() {
    std::size_t at = at_ + 1;
    name_ = readName(at);
    if (name_.empty()) {
        return fail("malformed start tag");
    }
    if (!attributes(at)) {
        return Token::failed;
    }
    if (xml_[at] == '/') {
        if (at + 1 >= xml_.size() || xml_[at + 1] != '>') {
            return fail("malformed start tag");
        }
        pendingEnd_ = true;
        ++at;
    }
    at_ = at + 1;
    if (static_cast<int>(open_.size()) >= maxDepth_) {
        return failText({XMLRPC_PARSE_ERROR,
                         "response nested deeper than " + std::to_string(maxDepth_) + " elements"});
    }
    open_.push_back(name_);
    return Token::start;
}

// Reads the attributes up to the tag's "/" or ">", where at stays.
bool AnswerScanner::attributes(std::size_t& at) {
    seen_.clear();
    for (;;) {
        const std::size_t before = at;
        skipSpace(at);
        if (at >= xml_.size()) {
            fail("start tag without an end");
            return false;
        }
        if (xml_[at] == '>' || xml_[at] == '/') {
            return true;
        }
        const bool spaced = at != before;
        const std::string_view name = readName(at);
        if (!spaced || name.empty()) {
            at_ = before;
            fail("malformed attribute");
            return false;
        }
        if (std::find(seen_.begin(), seen_.end(), name) != seen_.end()) {
            at_ = before;
            fail("duplicate attribute");
            return false;
        }
        seen_.push_back(name);
        skipSpace(at);
        if (at >= xml_.size() || xml_[at] != '=') {
            at_ = before;
            fail("malformed attribute");
            return false;
        }
        ++at;
        skipSpace(at);
        if (!attributeValue(at)) {
            return false;
        }
    }
}

bool AnswerScanner::attributeValue(std::size_t& at) {
    const char quote = at < xml_.size() ? xml_[at] : 0;
    const std::size_t close =
        quote == '"' || quote == '\'' ? xml_.find(quote, at + 1) : std::string_view::npos;
    if (close == std::string_view::npos) {
        at_ = at;
        fail("malformed attribute value");
        return false;
    }
    const std::string_view value = xml_.substr(at + 1, close - at - 1);
    scratch_.clear();
    if (value.find('<') != std::string_view::npos || !scratch_.appendData(value)) {
        at_ = at;
        if (scratch_.fault().code != 0) {
            failText(scratch_.fault());
        }
        fail("malformed attribute value");
        return false;
    }
    at = close + 1;
    return true;
}

AnswerScanner::Token AnswerScanner::endTag() {
    std::size_t at = at_ + 2;
    name_ = readName(at);
    skipSpace(at);
    if (at >= xml_.size() || xml_[at] != '>') {
        return fail("malformed end tag");
    }
    if (name_ != open_.back()) {
        return fail("end tag that does not match its start tag");
    }
    open_.pop_back();
    at_ = at + 1;
    return Token::end;
}

void AnswerScanner::finish() {
    Token token = Token::start;
    while (token != Token::finished && token != Token::failed) {
        text_.clear();
        token = next();
    }
}

} // namespace orvane
