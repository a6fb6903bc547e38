#include "AnswerText.h"

#include "orvane/model/WireText.h"
#include "vestrel/TextEncoding.h"

#include <array>
#include <charconv>
#include <xmlrpc-c/base.h>

namespace orvane {
namespace {

constexpr std::size_t kMaxQuoted = 40;

// Bytes that end a run of data copied as it stands.
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 0x20; ++c) {
        special[c] = c != '\t' && c != '\n';
    }
    for (int c = 0x80; c < 0x100; ++c) {
        special[c] = true;
    }
    special['&'] = true;
    special[']'] = true;
    special['<'] = true;
    return special;
}();

} // namespace

bool AnswerText::refuse(std::string_view what, std::string_view data, std::size_t at) {
    fault_.code = XMLRPC_PARSE_ERROR;
    fault_.text = "Not valid XML: ";
    fault_.text += what;
    fault_.text += " at '";
    fault_.text += data.substr(at, kMaxQuoted);
    fault_.text += "'";
    return false;
}

// How much of the data stands as it is: up to the first byte that needs
// decoding or is refused. Characters beyond ASCII are checked on the way.
std::size_t AnswerText::plainLength(std::string_view data) {
    std::size_t at = 0;
    while (at < data.size()) {
        const auto c = static_cast<unsigned char>(data[at]);
        if (!kSpecial[c] || (c == ']' && data.substr(at, 3) != "]]>")) {
            ++at;
        } else {
            std::size_t next = at;
            char32_t wide = 0;
            if (c < 0x80 || !checkWide(data, next, wide) || needsCarrying(wide)) {
                break;
            }
            at = next;
        }
    }
    return at;
}

void AnswerText::own() {
    if (view_.data() != text_.data()) {
        text_.assign(view_);
    }
}

bool AnswerText::appendData(std::string_view data) {
    std::size_t at = plainLength(data);
    if (fault_.code != 0) {
        return false;
    }
    if (at == data.size() && view_.empty()) {
        view_ = data;
        return true;
    }
    own();
    text_.append(data, 0, at);
    while (at < data.size()) {
        const char c = data[at];
        if (c == '&') {
            if (!appendReference(data, at)) {
                return false;
            }
        } else if (c == ']') {
            return refuse("\"]]>\" in text", data, at);
        } else if (c == '\r') {
            text_ += '\n';
            at += data.substr(at, 2) == "\r\n" ? 2 : 1;
        } else if (c == '<') {
            return refuse("markup in text", data, at);
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            if (!appendWide(data, at)) {
                return false;
            }
        } else {
            return refuse("control character", data, at);
        }
        const std::size_t plain = plainLength(data.substr(at));
        if (fault_.code != 0) {
            return false;
        }
        text_.append(data, at, plain);
        at += plain;
    }
    view_ = text_;
    return true;
}

bool AnswerText::appendCdata(std::string_view data) {
    own();
    std::size_t at = 0;
    while (at < data.size()) {
        const auto c = static_cast<unsigned char>(data[at]);
        if (c >= 0x80) {
            if (!appendWide(data, at)) {
                return false;
            }
        } else if (c == '\r') {
            text_ += '\n';
            at += data.substr(at, 2) == "\r\n" ? 2 : 1;
        } else if (c < 0x20 && c != '\t' && c != '\n') {
            return refuse("control character", data, at);
        } else {
            text_ += static_cast<char>(c);
            ++at;
        }
    }
    view_ = text_;
    return true;
}

bool AnswerText::checkWide(std::string_view data, std::size_t& at, char32_t& c) {
    const std::size_t start = at;
    if (!vestrel::decodeUtf8Strict(data, at, c)) {
        return refuse("bytes that are no UTF-8", data, start);
    }
    if (!isXmlCharacter(c)) {
        return refuse("character XML does not allow", data, start);
    }
    return true;
}

bool AnswerText::appendWide(std::string_view data, std::size_t& at) {
    const std::size_t start = at;
    char32_t c = 0;
    if (!checkWide(data, at, c)) {
        return false;
    }
    if (needsCarrying(c)) {
        appendCarried(c, text_);
    } else {
        text_.append(data, start, at - start);
    }
    return true;
}

bool AnswerText::appendReference(std::string_view data, std::size_t& at) {
    const std::size_t semicolon = data.find(';', at);
    if (semicolon == std::string_view::npos) {
        return refuse("reference without an end", data, at);
    }
    const std::string_view name = data.substr(at + 1, semicolon - at - 1);
    bool known = true;
    if (name == "lt") {
        text_ += '<';
    } else if (name == "gt") {
        text_ += '>';
    } else if (name == "amp") {
        text_ += '&';
    } else if (name == "quot") {
        text_ += '"';
    } else if (name == "apos") {
        text_ += '\'';
    } else if (name.starts_with("#x")) {
        known = appendCharacterReference(name.substr(2), true);
    } else if (name.starts_with('#')) {
        known = appendCharacterReference(name.substr(1), false);
    } else {
        known = false;
    }
    if (!known) {
        return fault_.code != 0 ? false : refuse("unknown reference", data, at);
    }
    at = semicolon + 1;
    return true;
}

bool AnswerText::appendCharacterReference(std::string_view digits, bool hex) {
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // from_chars reads a sign, which a reference never has.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+' ||
        end != digits.data() + digits.size()) {
        return false;
    }
    // A reference to CR stands for the character itself, which is kept: only
    // a CR written out is a line end.
    if (error != std::errc{} || !isXmlCharacter(value)) {
        fault_.code = XMLRPC_PARSE_ERROR;
        fault_.text = "Not valid XML: reference to invalid character number";
        return false;
    }
    if (needsCarrying(value)) {
        appendCarried(value, text_);
    } else {
        vestrel::appendUtf8(value, text_);
    }
    return true;
}

} // namespace orvane
