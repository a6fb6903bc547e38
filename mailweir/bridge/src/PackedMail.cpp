#include "orvane/bridge/PackedMail.h"

#include "orvane/model/PackedNoun.h"
#include "orvane/model/RPCInterface.h"
#include "orvane/model/WireText.h"
#include "orvane/model/XmlRpcCopy.h"
#include "orvane/model/XmlRpcValue.h"

namespace orvane {
namespace {

// A member as the noun's typed getters read it (BaseNoun): a 64-bit number
// from its ":long" text, a text with its carried characters restored (one
// holding a NUL reads as empty), a date that cannot travel as the empty
// date. False for a kind a Java noun does not carry.
bool packMember(xmlrpc_env* env, xmlrpc_value* strct, std::string name, xmlrpc_value* value,
                std::string& out) {
    const xmlrpc_type type = xmlrpc_value_type(value);
    const bool longForm = endsWith(name, kLongSuffix);
    if (longForm) {
        name.resize(name.size() - kLongSuffix.size());
    }
    switch (type) {
    case XMLRPC_TYPE_INT: {
        // The ":long" member, where there is one as well, holds the number.
        if (!longForm &&
            xmlrpc_struct_has_key(env, strct, (name + std::string(kLongSuffix)).c_str())) {
            return false;
        }
        int number = 0;
        xmlrpc_read_int(env, value, &number);
        PackedNoun::appendMemberText(name, out);
        PackedNoun::appendInteger(number, out);
        return true;
    }
    case XMLRPC_TYPE_STRING: {
        const std::string bytes = readXmlRpcBytes(env, value);
        PackedNoun::appendMemberText(name, out);
        if (longForm) {
            PackedNoun::appendInteger(parseLongText(bytes), out);
        } else {
            PackedNoun::appendString(
                bytes.find('\0') == std::string::npos ? restoreCarriedUtf8(bytes) : std::string(),
                out);
        }
        return true;
    }
    case XMLRPC_TYPE_BOOL: {
        xmlrpc_bool flag = 0;
        xmlrpc_read_bool(env, value, &flag);
        PackedNoun::appendMemberText(name, out);
        PackedNoun::appendBool(flag != 0, out);
        return true;
    }
    case XMLRPC_TYPE_DATETIME: {
        xmlrpc_datetime fields{};
        xmlrpc_read_datetime(env, value, &fields);
        const vestrel::DateTime date = dateOf(fields);
        PackedNoun::appendMemberText(name, out);
        PackedNoun::appendDate(isWireDate(date) ? date : vestrel::DateTime{}, out);
        return true;
    }
    default:
        return false;
    }
}

// The noun's struct is read member by member in one pass: reading each
// property through the noun's getters looks every name up again.
void packNoun(BaseNoun& noun, std::string& out) {
    const std::size_t start = out.size();
    std::uint64_t members = 0;
    XmlRpcValue strct;
    XmlRpcEnv env;
    const int count =
        noun.getStruct(strct) == nullptr ? xmlrpc_struct_size(env.get(), strct.get()) : 0;
    for (int i = 0; i < count; ++i) {
        xmlrpc_value* key = nullptr;
        xmlrpc_value* value = nullptr;
        // Borrowed from the struct.
        xmlrpc_struct_get_key_and_value(env.get(), strct.get(), i, &key, &value);
        if (env.faultOccurred()) {
            break;
        }
        const std::size_t at = out.size();
        std::string name = readXmlRpcBytes(env.get(), key);
        if (!env.faultOccurred() &&
            packMember(env.get(), strct.get(), std::move(name), value, out) &&
            !env.faultOccurred()) {
            ++members;
        } else {
            // A member that cannot be read is left out, as a getter's default
            // would be no truer.
            out.resize(at);
            env.clear();
        }
    }
    PackedNoun::closeStruct(start, members, out);
}

void packNouns(const NounVector& nouns, std::string& out) {
    const std::size_t start = out.size();
    for (BaseNoun* noun : nouns) {
        packNoun(*noun, out);
    }
    PackedNoun::closeArray(start, nouns.size(), out);
}

} // namespace

void PackedMail::pack(BaseNoun& message, BaseNoun* sender, const NounVector& recipients,
                      const NounVector& attachments, std::string& out) {
    out.clear();
    packNoun(message, out);
    if (sender != nullptr) {
        packNoun(*sender, out);
    } else {
        PackedNoun::appendNil(out);
    }
    packNouns(recipients, out);
    packNouns(attachments, out);
    PackedNoun::closeArray(0, 4, out);
}

} // namespace orvane
