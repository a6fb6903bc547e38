#include "orvane/model/PackedNoun.h"

#include "MemberNames.h"
#include "orvane/model/NounPrototypeRegistry.h"
#include "orvane/model/RPCInterface.h"
#include "orvane/model/RpcError.h"
#include "orvane/model/SevenBitNumber.h"
#include "orvane/model/WireText.h"
#include "orvane/model/XmlRpcCopy.h"
#include "vestrel/TextEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace orvane {
namespace {

constexpr int kMaxDepth = 64;

// Member names are written as a number into a table that every packed noun
// shares (nouns of a kind have the same few names); a name too long or past
// the table's size is written out as 0 and its bytes.
struct NameTable {
    std::mutex mutex;
    std::unordered_map<std::string, std::uint32_t, KeptNameHash, std::equal_to<>> numbers;
    // Stable addresses: names are read without the lock once listed.
    std::deque<std::string> names;
};

NameTable& nameTable() {
    static NameTable* const table = new NameTable();
    return *table;
}

// The name's number (from 1), or 0 when it is not listed.
std::uint32_t nameNumber(std::string_view name) {
    NameTable& table = nameTable();
    std::lock_guard guard(table.mutex);
    if (auto found = table.numbers.find(name); found != table.numbers.end()) {
        return found->second;
    }
    if (name.size() > kMaxKeptNameLength || table.names.size() >= kMaxKeptNames) {
        return 0;
    }
    table.names.emplace_back(name);
    const auto number = static_cast<std::uint32_t>(table.names.size());
    table.numbers.emplace(std::string(name), number);
    return number;
}

// Empty when the number names nothing.
std::string_view listedName(std::uint64_t number) {
    NameTable& table = nameTable();
    std::lock_guard guard(table.mutex);
    if (number == 0 || number > table.names.size()) {
        return {};
    }
    return table.names[number - 1];
}

struct FreeDeleter {
    void operator()(const void* block) const { std::free(const_cast<void*>(block)); }
};

class Writer {
public:
    enum Append { kAppend };
    explicit Writer(std::string& bytes) : bytes(bytes) { bytes.clear(); }
    Writer(std::string& bytes, Append) : bytes(bytes) {}

    void number(std::uint64_t value) { appendSevenBitNumber(value, bytes); }
    void signedNumber(std::int64_t value) {
        // Zig-zag: small negative numbers stay short.
        number((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
    }
    void text(std::string_view value) {
        number(value.size());
        bytes.append(value);
    }
    void raw(const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
    }

    // False when the value cannot be packed.
    bool value(xmlrpc_env* env, xmlrpc_value* value, int depth);

    std::string& bytes;

private:
    bool array(xmlrpc_env* env, xmlrpc_value* array, int depth);
    bool strct(xmlrpc_env* env, xmlrpc_value* strct, int depth);
};

bool Writer::value(xmlrpc_env* env, xmlrpc_value* value, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    const xmlrpc_type type = xmlrpc_value_type(value);
    bytes.push_back(static_cast<char>(type));
    switch (type) {
    case XMLRPC_TYPE_INT: {
        int n = 0;
        xmlrpc_read_int(env, value, &n);
        signedNumber(n);
        break;
    }
    case XMLRPC_TYPE_I8: {
        xmlrpc_int64 n = 0;
        xmlrpc_read_i8(env, value, &n);
        signedNumber(n);
        break;
    }
    case XMLRPC_TYPE_BOOL: {
        xmlrpc_bool flag = 0;
        xmlrpc_read_bool(env, value, &flag);
        number(flag != 0 ? 1 : 0);
        break;
    }
    case XMLRPC_TYPE_DOUBLE: {
        double n = 0;
        xmlrpc_read_double(env, value, &n);
        raw(&n, sizeof n);
        break;
    }
    case XMLRPC_TYPE_DATETIME: {
        xmlrpc_datetime date{};
        xmlrpc_read_datetime(env, value, &date);
        for (const unsigned field : {date.Y, date.M, date.D, date.h, date.m, date.s, date.u}) {
            number(field);
        }
        break;
    }
    case XMLRPC_TYPE_STRING:
        text(readXmlRpcBytes(env, value));
        break;
    case XMLRPC_TYPE_BASE64: {
        std::size_t length = 0;
        const unsigned char* data = nullptr;
        xmlrpc_read_base64(env, value, &length, &data);
        const std::unique_ptr<const unsigned char, FreeDeleter> owned(data);
        if (!env->fault_occurred) {
            text(std::string_view(reinterpret_cast<const char*>(data), length));
        }
        break;
    }
    case XMLRPC_TYPE_NIL:
        break;
    case XMLRPC_TYPE_ARRAY:
        return array(env, value, depth);
    case XMLRPC_TYPE_STRUCT:
        return strct(env, value, depth);
    default:
        return false;
    }
    return !env->fault_occurred;
}

bool Writer::array(xmlrpc_env* env, xmlrpc_value* array, int depth) {
    const int size = xmlrpc_array_size(env, array);
    if (env->fault_occurred) {
        return false;
    }
    number(static_cast<std::uint64_t>(size));
    for (int i = 0; i < size; ++i) {
        xmlrpc_value* item = nullptr;
        xmlrpc_array_read_item(env, array, static_cast<unsigned>(i), &item);
        if (env->fault_occurred) {
            return false;
        }
        const XmlRpcValue owned = XmlRpcValue::adopt(item);
        if (!value(env, item, depth + 1)) {
            return false;
        }
    }
    return true;
}

bool Writer::strct(xmlrpc_env* env, xmlrpc_value* strct, int depth) {
    const int size = xmlrpc_struct_size(env, strct);
    if (env->fault_occurred) {
        return false;
    }
    number(static_cast<std::uint64_t>(size));
    for (int i = 0; i < size; ++i) {
        xmlrpc_value* key = nullptr;
        xmlrpc_value* member = nullptr;
        xmlrpc_struct_get_key_and_value(env, strct, i, &key, &member);
        if (env->fault_occurred) {
            return false;
        }
        const std::string name = readXmlRpcBytes(env, key);
        if (env->fault_occurred) {
            return false;
        }
        const std::uint32_t listed = nameNumber(name);
        number(listed);
        if (listed == 0) {
            text(name);
        }
        if (!value(env, member, depth + 1)) {
            return false;
        }
    }
    return true;
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    XmlRpcValue value(xmlrpc_env* env);
    // The top-level struct's string member of that name.
    std::optional<std::string> stringMember(std::string_view key);
    // The type of the top-level struct's member of that name, standing
    // at its contents; nothing when there is none.
    std::optional<xmlrpc_type> findMember(std::string_view key);
    std::int64_t signedNumberAt() { return signedNumber(); }
    std::uint64_t numberAt() { return number(); }
    std::string_view textAt() { return text(); }
    std::size_t position() const { return at_; }

private:
    // Passes over one value; false when the bytes end first.
    bool skip();
    std::uint64_t number() { return readSevenBitNumber(bytes_, at_).value_or(0); }
    std::int64_t signedNumber() {
        const std::uint64_t n = number();
        return static_cast<std::int64_t>(n >> 1) ^ -static_cast<std::int64_t>(n & 1);
    }
    std::string_view text() {
        const std::uint64_t length = std::min<std::uint64_t>(number(), bytes_.size() - at_);
        const std::string_view read = bytes_.substr(at_, length);
        at_ += length;
        return read;
    }
    XmlRpcValue array(xmlrpc_env* env);
    XmlRpcValue strct(xmlrpc_env* env);

    std::string_view bytes_;
    std::size_t at_ = 0;
};

XmlRpcValue Reader::value(xmlrpc_env* env) {
    if (at_ >= bytes_.size()) {
        xmlrpc_env_set_fault(env, XMLRPC_PARSE_ERROR, "packed noun cut short");
        return {};
    }
    switch (static_cast<xmlrpc_type>(bytes_[at_++])) {
    case XMLRPC_TYPE_INT:
        return XmlRpcValue::adopt(xmlrpc_int_new(env, static_cast<int>(signedNumber())));
    case XMLRPC_TYPE_I8:
        return XmlRpcValue::adopt(xmlrpc_i8_new(env, signedNumber()));
    case XMLRPC_TYPE_BOOL:
        return XmlRpcValue::adopt(xmlrpc_bool_new(env, number() != 0 ? 1 : 0));
    case XMLRPC_TYPE_DOUBLE: {
        double n = 0;
        const std::string_view read = bytes_.substr(at_, sizeof n);
        std::memcpy(&n, read.data(), read.size());
        at_ += read.size();
        return XmlRpcValue::adopt(xmlrpc_double_new(env, n));
    }
    case XMLRPC_TYPE_DATETIME: {
        xmlrpc_datetime date{};
        for (unsigned* field : {&date.Y, &date.M, &date.D, &date.h, &date.m, &date.s, &date.u}) {
            *field = static_cast<unsigned>(number());
        }
        return XmlRpcValue::adopt(xmlrpc_datetime_new(env, date));
    }
    case XMLRPC_TYPE_STRING: {
        const std::string_view read = text();
        // The _cr form keeps every CR as it is.
        return XmlRpcValue::adopt(xmlrpc_string_new_lp_cr(env, read.size(), read.data()));
    }
    case XMLRPC_TYPE_BASE64: {
        const std::string_view read = text();
        return XmlRpcValue::adopt(xmlrpc_base64_new(
            env, read.size(), reinterpret_cast<const unsigned char*>(read.data())));
    }
    case XMLRPC_TYPE_NIL:
        return XmlRpcValue::adopt(xmlrpc_nil_new(env));
    case XMLRPC_TYPE_ARRAY:
        return array(env);
    case XMLRPC_TYPE_STRUCT:
        return strct(env);
    default:
        xmlrpc_env_set_fault(env, XMLRPC_PARSE_ERROR, "packed noun holds an unknown type");
        return {};
    }
}

bool Reader::skip() {
    if (at_ >= bytes_.size()) {
        return false;
    }
    switch (static_cast<xmlrpc_type>(bytes_[at_++])) {
    case XMLRPC_TYPE_INT:
    case XMLRPC_TYPE_I8:
    case XMLRPC_TYPE_BOOL:
        number();
        break;
    case XMLRPC_TYPE_DOUBLE:
        at_ += sizeof(double);
        break;
    case XMLRPC_TYPE_DATETIME:
        for (int field = 0; field < 7; ++field) {
            number();
        }
        break;
    case XMLRPC_TYPE_STRING:
    case XMLRPC_TYPE_BASE64:
        text();
        break;
    case XMLRPC_TYPE_NIL:
        break;
    case XMLRPC_TYPE_ARRAY:
        for (std::uint64_t i = number(); i > 0; --i) {
            if (!skip()) {
                return false;
            }
        }
        break;
    case XMLRPC_TYPE_STRUCT:
        for (std::uint64_t i = number(); i > 0; --i) {
            if (number() == 0) {
                text();
            }
            if (!skip()) {
                return false;
            }
        }
        break;
    default:
        return false;
    }
    return at_ <= bytes_.size();
}

std::optional<xmlrpc_type> Reader::findMember(std::string_view key) {
    if (at_ >= bytes_.size() || static_cast<xmlrpc_type>(bytes_[at_++]) != XMLRPC_TYPE_STRUCT) {
        return std::nullopt;
    }
    for (std::uint64_t i = number(); i > 0 && at_ < bytes_.size(); --i) {
        const std::uint64_t listed = number();
        const std::string_view name = listed == 0 ? text() : listedName(listed);
        if (name == key && at_ < bytes_.size()) {
            return static_cast<xmlrpc_type>(bytes_[at_++]);
        }
        if (!skip()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Reader::stringMember(std::string_view key) {
    if (findMember(key) != XMLRPC_TYPE_STRING) {
        return std::nullopt;
    }
    return std::string(text());
}

XmlRpcValue Reader::array(xmlrpc_env* env) {
    XmlRpcValue made = XmlRpcValue::adopt(xmlrpc_array_new(env));
    const std::uint64_t size = number();
    for (std::uint64_t i = 0; i < size && !env->fault_occurred; ++i) {
        const XmlRpcValue item = value(env);
        if (!env->fault_occurred) {
            xmlrpc_array_append_item(env, made.get(), item.get());
        }
    }
    return env->fault_occurred ? XmlRpcValue() : made;
}

XmlRpcValue Reader::strct(xmlrpc_env* env) {
    XmlRpcValue made = XmlRpcValue::adopt(xmlrpc_struct_new(env));
    const std::uint64_t size = number();
    for (std::uint64_t i = 0; i < size && !env->fault_occurred; ++i) {
        const std::uint64_t listed = number();
        const std::string_view name = listed == 0 ? text() : listedName(listed);
        const XmlRpcValue key = memberNameValue(env, name);
        const XmlRpcValue member = env->fault_occurred ? XmlRpcValue() : value(env);
        if (!env->fault_occurred) {
            xmlrpc_struct_set_value_v(env, made.get(), key.get(), member.get());
        }
    }
    return env->fault_occurred ? XmlRpcValue() : made;
}

} // namespace

std::optional<PackedNoun> PackedNoun::pack(BaseNoun& noun) {
    XmlRpcValue strct;
    if (!noun.holdsStruct() || noun.getStruct(strct) != nullptr) {
        return std::nullopt;
    }
    // Written into one buffer of the thread's and then copied at its size:
    // a big legend packs thousands of nouns, and a buffer grown for each
    // one cost more than the packing.
    constexpr std::size_t kKeptBuffer = 64 * 1024;
    thread_local std::string buffer;
    XmlRpcEnv env;
    Writer writer(buffer);
    std::optional<PackedNoun> packed;
    if (writer.value(env.get(), strct.get(), 0)) {
        packed = PackedNoun(std::string(buffer));
    }
    if (buffer.capacity() > kKeptBuffer) {
        std::string().swap(buffer);
    }
    return packed;
}

std::optional<std::string> PackedNoun::stringMember(std::string_view key) const {
    return Reader(bytes_).stringMember(key);
}

vestrel::BaseError* PackedNoun::unpack(BaseNoun*& noun) const {
    XmlRpcEnv env;
    Reader reader(bytes_);
    const XmlRpcValue strct = reader.value(env.get());
    if (env.faultOccurred()) {
        return makeGetValueError(env.get());
    }
    std::u16string type;
    {
        xmlrpc_value* member = nullptr;
        if (vestrel::BaseError* error = RPCInterface::getProperty(strct.get(), kTypeKey, member)) {
            return error;
        }
        type = vestrel::fromNarrow(readXmlRpcBytes(env.get(), member), vestrel::kEncodingUtf8);
        if (env.faultOccurred()) {
            return makeGetValueError(env.get());
        }
    }
    BaseNoun* made = nullptr;
    if (vestrel::BaseError* error = NounPrototypeRegistry::instance()->createNoun(type, made)) {
        return error;
    }
    if (vestrel::BaseError* error = made->setStruct(strct.get())) {
        return error;
    }
    noun = made;
    return nullptr;
}

void PackedNoun::appendString(std::string_view bytes, std::string& out) {
    out.push_back(static_cast<char>(XMLRPC_TYPE_STRING));
    Writer(out, Writer::kAppend).text(bytes);
}

bool PackedNoun::appendValue(xmlrpc_value* value, std::string& out) {
    XmlRpcEnv env;
    return Writer(out, Writer::kAppend).value(env.get(), value, 0);
}

std::uint32_t PackedNoun::appendMemberName(std::string_view name, std::string& out) {
    const std::uint32_t listed = nameNumber(name);
    if (listed != 0) {
        appendSevenBitNumber(listed, out);
    }
    return listed;
}

void PackedNoun::appendMemberText(std::string_view name, std::string& out) {
    Writer writer(out, Writer::kAppend);
    writer.number(0);
    writer.text(name);
}

void PackedNoun::appendInteger(std::int64_t value, std::string& out) {
    out.push_back(static_cast<char>(XMLRPC_TYPE_I8));
    Writer(out, Writer::kAppend).signedNumber(value);
}

void PackedNoun::appendBool(bool value, std::string& out) {
    out.push_back(static_cast<char>(XMLRPC_TYPE_BOOL));
    Writer(out, Writer::kAppend).number(value ? 1 : 0);
}

void PackedNoun::appendDate(const vestrel::DateTime& date, std::string& out) {
    out.push_back(static_cast<char>(XMLRPC_TYPE_DATETIME));
    Writer writer(out, Writer::kAppend);
    for (const int field : {date.year, date.month, date.day, date.hour, date.minute, date.second}) {
        writer.number(static_cast<std::uint64_t>(field));
    }
    // No fraction.
    writer.number(0);
}

void PackedNoun::appendNil(std::string& out) {
    out.push_back(static_cast<char>(XMLRPC_TYPE_NIL));
}

namespace {

void insertHead(std::size_t start, xmlrpc_type type, std::uint64_t count, std::string& out) {
    std::string head(1, static_cast<char>(type));
    appendSevenBitNumber(count, head);
    out.insert(start, head);
}

} // namespace

void PackedNoun::closeStruct(std::size_t start, std::uint64_t members, std::string& out) {
    insertHead(start, XMLRPC_TYPE_STRUCT, members, out);
}

void PackedNoun::closeArray(std::size_t start, std::uint64_t items, std::string& out) {
    insertHead(start, XMLRPC_TYPE_ARRAY, items, out);
}

namespace {

// The bytes with the top-level struct's string member of that name holding
// text in place of what it held, when what it held passes the check.
std::optional<std::string> replaceString(std::string_view bytes, std::string_view key,
                                         const std::function<bool(std::string_view)>& replaced,
                                         std::string_view text) {
    Reader reader(bytes);
    if (reader.findMember(key) != XMLRPC_TYPE_STRING) {
        return std::nullopt;
    }
    const std::size_t start = reader.position();
    if (!replaced(reader.textAt())) {
        return std::nullopt;
    }
    std::string made(bytes.substr(0, start));
    appendSevenBitNumber(text.size(), made);
    made.append(text);
    made.append(bytes.substr(reader.position()));
    return made;
}

} // namespace

std::optional<std::string> PackedNoun::liftString(std::string_view bytes, std::string_view key,
                                                  std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return replaceString(bytes, key, [text](std::string_view held) { return held == text; }, {});
}

std::optional<std::string> PackedNoun::putString(std::string_view bytes, std::string_view key,
                                                 std::string_view text) {
    return replaceString(
        bytes, key, [](std::string_view held) { return held.empty(); }, text);
}

std::u16string PackedNoun::stringProperty(std::string_view key) const {
    const std::optional<std::string> bytes = stringMember(key);
    // As readStringValue, which refuses a NUL.
    if (!bytes || bytes->find('\0') != std::string::npos) {
        return {};
    }
    return fromCarriedUtf8(*bytes);
}

std::int64_t PackedNoun::int64Property(std::string_view key) const {
    constexpr std::int64_t kMissing = -1;
    std::string longKey(key);
    longKey += kLongSuffix;
    // The long form, where there is one, is the number.
    Reader longForm(bytes_);
    Reader plain(bytes_);
    const std::optional<xmlrpc_type> longType = longForm.findMember(longKey);
    const std::optional<xmlrpc_type> type = longType ? longType : plain.findMember(key);
    if (!type) {
        return kMissing;
    }
    Reader& reader = longType ? longForm : plain;
    switch (*type) {
    case XMLRPC_TYPE_INT:
        return static_cast<int>(reader.signedNumberAt());
    case XMLRPC_TYPE_STRING:
        if (longType) {
            return parseLongText(reader.textAt());
        }
        return kMissing;
    default:
        return kMissing;
    }
}

vestrel::DateTime PackedNoun::dateProperty(std::string_view key) const {
    Reader reader(bytes_);
    if (reader.findMember(key) != XMLRPC_TYPE_DATETIME) {
        return {};
    }
    xmlrpc_datetime fields{};
    for (unsigned* field : {&fields.Y, &fields.M, &fields.D, &fields.h, &fields.m, &fields.s}) {
        *field = static_cast<unsigned>(reader.numberAt());
    }
    const vestrel::DateTime date = dateOf(fields);
    return isWireDate(date) ? date : vestrel::DateTime{};
}

} // namespace orvane
