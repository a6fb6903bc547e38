#include "WireScalar.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace orvane {
namespace {

// An answer's value is quoted in its fault up to this many bytes.
constexpr std::size_t kMaxQuoted = 64;

AnswerFault parseFault(std::string text) {
    return {XMLRPC_PARSE_ERROR, std::move(text)};
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text.substr(0, kMaxQuoted)) + "'";
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C library's white space, which its number readers skip.
bool isCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A sign and decimal digits, nothing around them; from_chars takes no "+".
template <class Integer>
std::errc readInteger(std::string_view text, Integer& value, std::size_t& used) {
    std::string_view digits = text;
    if (digits.starts_with('+') && digits.size() > 1 && isDigit(digits[1])) {
        digits.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    used = error == std::errc::invalid_argument ? 0 : static_cast<std::size_t>(end - text.data());
    return error;
}

// The C library reads the forms a plain decimal leaves out (exponents,
// hexadecimal, infinities) exactly, in the C locale whatever the program's.
double readInCLocale(const std::string& text, bool& whole, bool& inRange) {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    errno = 0;
    const double value = ::strtod_l(text.c_str(), &end, cLocale);
    whole = end == text.c_str() + text.size() && !text.empty();
    inRange = errno != ERANGE;
    return value;
}

struct DateField {
    unsigned value;
    unsigned low;
    unsigned high;
    const char* name;
};

// Reads n digits at text[at], moving at past them.
bool readDigits(std::string_view text, std::size_t& at, std::size_t n, unsigned& value) {
    if (at + n > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!isDigit(text[at + i])) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(text[at + i] - '0');
    }
    at += n;
    return true;
}

void skipOptional(std::string_view text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
    }
}

// The forms xmlrpc-c takes: YYYY-MM-DDTHH:MM:SS with each "-" and ":"
// optional, the T of either case, then a "Z" (either case) alone or an
// optional "." with optional digits, of which the first six count.
bool readDateTime(std::string_view text, xmlrpc_datetime& dt) {
    std::size_t at = 0;
    unsigned fields[6] = {};
    if (!readDigits(text, at, 4, fields[0])) {
        return false;
    }
    for (int i = 1; i < 6; ++i) {
        if (i == 3) {
            if (at >= text.size() || (text[at] != 'T' && text[at] != 't')) {
                return false;
            }
            ++at;
        } else {
            skipOptional(text, at, i < 3 ? '-' : ':');
        }
        if (!readDigits(text, at, 2, fields[i])) {
            return false;
        }
    }
    std::string_view rest = text.substr(at);
    unsigned micro = 0;
    if (rest != "Z" && rest != "z") {
        if (rest.starts_with('.')) {
            rest.remove_prefix(1);
        }
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (!isDigit(rest[i])) {
                return false;
            }
        }
        for (std::size_t i = 0; i < 6; ++i) {
            micro = micro * 10 + (i < rest.size() ? static_cast<unsigned>(rest[i] - '0') : 0);
        }
    }
    dt = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], micro};
    return true;
}

// base64 as xmlrpc-c decodes it: bytes outside the alphabet (seen as their
// lower seven bits) are skipped, each "=" counts as padding, and a final
// group that leaves bits over is refused.
constexpr std::array<int, 128> kBase64 = [] {
    std::array<int, 128> table{};
    table.fill(-1);
    for (int i = 0; i < 26; ++i) {
        table['A' + i] = i;
        table['a' + i] = 26 + i;
    }
    for (int i = 0; i < 10; ++i) {
        table['0' + i] = 52 + i;
    }
    table['+'] = 62;
    table['/'] = 63;
    table['='] = 0;
    return table;
}();

std::string notADouble(std::string_view text, const std::string& why) {
    return "<double> element value " + quoted(text) + " is not a valid floating point number.  " +
           why;
}

} // namespace

bool WireScalar::isScalar(std::string_view type) {
    return type == "string" || type == "int" || type == "i4" || type == "i8" || type == "ex:i8" ||
           type == "boolean" || type == "double" || type == "dateTime.iso8601" ||
           type == "base64" || type == "nil" || type == "ex:nil" || type == "i1" || type == "i2" ||
           type == "ex:i1" || type == "ex:i2";
}

xmlrpc_value* WireScalar::make(xmlrpc_env* env, std::string_view type, std::string_view text,
                               AnswerFault& fault) {
    if (type == "string") {
        return xmlrpc_string_new_lp(env, text.size(), text.data());
    }
    if (type == "i8" || type == "ex:i8") {
        return makeI8(env, text, fault);
    }
    if (type == "boolean") {
        return makeBoolean(env, text, fault);
    }
    if (type == "double") {
        return makeDouble(env, text, fault);
    }
    if (type == "dateTime.iso8601") {
        return makeDateTime(env, text, fault);
    }
    if (type == "base64") {
        return makeBase64(env, text, fault);
    }
    if (type == "nil" || type == "ex:nil") {
        return xmlrpc_nil_new(env);
    }
    return makeInt(env, text, fault);
}

xmlrpc_value* WireScalar::makeInt(xmlrpc_env* env, std::string_view text, AnswerFault& fault) {
    if (text.empty()) {
        fault = parseFault("<int> XML element content is empty");
        return nullptr;
    }
    if (isCSpace(text.front())) {
        fault = parseFault("<int> content " + quoted(text) + " starts with white space");
        return nullptr;
    }
    std::int64_t value = 0;
    std::size_t used = 0;
    const std::errc error = readInteger(text, value, used);
    if (error == std::errc::result_out_of_range) {
        fault = parseFault("<int> XML element value " + quoted(text) +
                           " represents a number beyond the range that XML-RPC allows "
                           "(-2147483648 - 2147483647)");
        return nullptr;
    }
    if (used != text.size()) {
        fault = parseFault("<int> value " + quoted(text) +
                           " contains non-numerical junk: " + quoted(text.substr(used)));
        return nullptr;
    }
    if (value > std::numeric_limits<std::int32_t>::max()) {
        fault = parseFault("<int> value " + std::to_string(value) +
                           " is above the range allowed by XML-RPC (maximum is 2147483647)");
        return nullptr;
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        fault = parseFault("<int> value " + std::to_string(value) +
                           " is below the range allowed by XML-RPC (minimum is -2147483648)");
        return nullptr;
    }
    return xmlrpc_int_new(env, static_cast<int>(value));
}

xmlrpc_value* WireScalar::makeI8(xmlrpc_env* env, std::string_view text, AnswerFault& fault) {
    std::int64_t value = 0;
    std::size_t used = 0;
    if (readInteger(text, value, used) != std::errc{} || used != text.size()) {
        fault = parseFault("<i8> value " + quoted(text) + " is not a 64-bit integer");
        return nullptr;
    }
    return xmlrpc_i8_new(env, value);
}

xmlrpc_value* WireScalar::makeBoolean(xmlrpc_env* env, std::string_view text, AnswerFault& fault) {
    if (text != "0" && text != "1") {
        fault = parseFault("<boolean> XML element content must be either '0' or '1' according "
                           "to XML-RPC.  This one has " +
                           quoted(text));
        return nullptr;
    }
    return xmlrpc_bool_new(env, text == "1");
}

// A sign, digits and a point are read exactly; any other form the C
// library reads in whole and in range is taken too, as xmlrpc-c did.
xmlrpc_value* WireScalar::makeDouble(xmlrpc_env* env, std::string_view text, AnswerFault& fault) {
    std::size_t at = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
    bool point = false;
    bool digit = false;
    for (; at < text.size(); ++at) {
        if (isDigit(text[at])) {
            digit = true;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else if (text[at] == '.') {
            fault = parseFault(notADouble(text, "Two decimal points"));
            return nullptr;
        } else {
            break;
        }
    }
    bool read = false;
    bool inRange = false;
    if (at < text.size()) {
        const double value = readInCLocale(std::string(text), read, inRange);
        if (!read || !inRange) {
            fault =
                parseFault(notADouble(text, "Garbage (not sign, digit, or period) starting at " +
                                                quoted(text.substr(at))));
            return nullptr;
        }
        return xmlrpc_double_new(env, value);
    }
    if (!digit) {
        fault = parseFault(notADouble(text, "No digits"));
        return nullptr;
    }
    const std::string_view number = text.starts_with('+') ? text.substr(1) : text;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small to be held comes out as zero or a subnormal; too large
        // is refused.
        value = readInCLocale(std::string(text), read, inRange);
    }
    if (std::isinf(value)) {
        fault = parseFault(notADouble(text, "Value exceeds the size allowed by XML-RPC"));
        return nullptr;
    }
    return xmlrpc_double_new(env, value);
}

xmlrpc_value* WireScalar::makeDateTime(xmlrpc_env* env, std::string_view text, AnswerFault& fault) {
    xmlrpc_datetime dt{};
    if (!readDateTime(text, dt)) {
        fault = parseFault("value " + quoted(text) +
                           " is not of any form we recognize for a <dateTime.iso8601> element");
        return nullptr;
    }
    const DateField fields[] = {{dt.M, 1, 12, "Month of year"},
                                {dt.D, 1, 31, "Day of month"},
                                {dt.h, 0, 23, "Hour of day"},
                                {dt.m, 0, 59, "Minute of hour"},
                                {dt.s, 0, 59, "Second of minute"}};
    for (const DateField& field : fields) {
        if (field.value < field.low || field.value > field.high) {
            fault = parseFault(std::string(field.name) + " value " + std::to_string(field.value) +
                               " is not in the range " + std::to_string(field.low) + "-" +
                               std::to_string(field.high));
            return nullptr;
        }
    }
    return xmlrpc_datetime_new(env, dt);
}

xmlrpc_value* WireScalar::makeBase64(xmlrpc_env* env, std::string_view text, AnswerFault& fault) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    unsigned bits = 0;
    int bitCount = 0;
    std::size_t padding = 0;
    for (const char c : text) {
        const auto seven = static_cast<unsigned char>(c) & 0x7F;
        if (seven == '=') {
            ++padding;
        }
        const int sextet = kBase64[seven];
        if (sextet < 0) {
            continue;
        }
        bits = (bits << 6) | static_cast<unsigned>(sextet);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes += static_cast<char>((bits >> bitCount) & 0xFF);
            bits &= (1u << bitCount) - 1;
        }
    }
    if (bitCount != 0) {
        fault = parseFault("Incorrect Base64 padding");
        return nullptr;
    }
    if (padding > bytes.size() || padding > 2) {
        fault = parseFault("Malformed Base64 data");
        return nullptr;
    }
    bytes.resize(bytes.size() - padding);
    return xmlrpc_base64_new(env, bytes.size(),
                             reinterpret_cast<const unsigned char*>(bytes.data()));
}

} // namespace orvane
