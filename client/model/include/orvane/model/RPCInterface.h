#pragma once

// A bag of named, typed properties held in one XML-RPC struct, so that a
// noun or a signal catcher travels to the server as that struct unchanged.
//
// Every operation that can fail returns an error (null on success) and
// writes its result through an out argument, which is written only on
// success. Errors are autoreleased into the calling thread's pool.

#include "orvane/model/XmlRpcValue.h"
#include "vestrel/BaseError.h"
#include "vestrel/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// The suffix of the member name that holds a 64-bit integer as text.
inline constexpr std::string_view kLongSuffix = ":long";

// Member table: a 32-bit integer is an int member named by its key; a
// 64-bit integer is a string member named by its key and ":long" holding
// the decimal text; booleans, doubles and dates are members of their own
// XML-RPC type; strings are UTF-8. Members keep the order in which their
// key was first set.
class RPCInterface {
public:
    RPCInterface() = default;
    // A deep copy of the other bag's struct; a failed copy leaves this bag
    // without a struct.
    RPCInterface(const RPCInterface& other);
    RPCInterface& operator=(const RPCInterface&) = delete;
    virtual ~RPCInterface();

    // Called by getStruct before the struct is handed out; its error is
    // returned by getStruct.
    virtual vestrel::BaseError* prepareStruct();

    // True for a member named key or key + ":long".
    vestrel::BaseError* hasKey(const char* key, bool& has) const;
    vestrel::BaseError* getPropertyCount(int& count) const;
    // The member name as stored, ":long" included.
    vestrel::BaseError* getRawKeyAt(int index, std::string& key) const;
    // The member name without a trailing ":long".
    vestrel::BaseError* getKeyAt(int index, std::string& key) const;
    // A ":long" string member reports int.
    vestrel::BaseError* getTypeAt(int index, xmlrpc_type& type) const;
    // The first member named key or key + ":long"; -1 when there is none.
    vestrel::BaseError* findKey(const char* key, int& index) const;

    // The member of exactly that name in any struct, borrowed from it (no
    // reference added). No ":long" lookup. Without a struct the out value
    // is cleared.
    static vestrel::BaseError* getProperty(xmlrpc_value* strct, const char* key,
                                           xmlrpc_value*& value);
    vestrel::BaseError* getMemberProperty(const char* key, xmlrpc_value*& value) const;

    // Prefers the ":long" member; an int member is sign-extended.
    vestrel::BaseError* getInt64Property(const char* key, std::int64_t& value) const;
    vestrel::BaseError* getBoolProperty(const char* key, bool& value) const;
    vestrel::BaseError* getStringProperty(const char* key, std::u16string& value) const;
    vestrel::BaseError* getDoubleProperty(const char* key, double& value) const;
    vestrel::BaseError* getDateProperty(const char* key, vestrel::DateTime& value) const;

    // Stores a value under key; the struct takes a reference of its own.
    vestrel::BaseError* setProperty(const char* key, xmlrpc_value* value);
    vestrel::BaseError* setLongProperty(const char* key, std::int32_t value);
    vestrel::BaseError* setInt64Property(const char* key, std::int64_t value);
    vestrel::BaseError* setBoolProperty(const char* key, bool value);
    vestrel::BaseError* setDoubleProperty(const char* key, double value);
    // Every character travels (see WireText.h); a text holding a lone
    // surrogate is refused with errBuildValue.
    vestrel::BaseError* setStringProperty(const char* key, std::u16string_view value);
    // The same for a text in UTF-8; bytes that are not well-formed UTF-8 are
    // refused with errBuildValue.
    vestrel::BaseError* setUtf8StringProperty(const char* key, std::string_view utf8);
    // A date that does not survive the wire (see isWireDate) is refused.
    vestrel::BaseError* setDateProperty(const char* key, const vestrel::DateTime& value);

    // The struct with a new reference for the caller; a bag without one
    // hands out a new empty struct that it does not keep.
    vestrel::BaseError* getStruct(XmlRpcValue& strct);
    // Adopts the value with a reference of its own (null empties the bag).
    // A value that is no struct is refused and the bag keeps its struct, and
    // so is one that holds, at any depth, a value that cannot travel back
    // (see isWireValue): errSetValue.
    vestrel::BaseError* setStruct(xmlrpc_value* strct);
    // A deep copy of the struct; empty, without error, for an empty bag.
    vestrel::BaseError* cloneValue(XmlRpcValue& copy) const;

    bool holdsStruct() const { return static_cast<bool>(struct_); }

private:
    // Stores a value a typed setter built under memberName, or, when the
    // build failed, returns errBuildValue naming key and kindSuffix.
    vestrel::BaseError* storeBuilt(const char* key, const char* memberName,
                                   const char16_t* kindSuffix, XmlRpcEnv& env,
                                   const XmlRpcValue& member);
    vestrel::BaseError* readMember(int index, xmlrpc_value*& key, xmlrpc_value*& value) const;
    vestrel::BaseError* readTypedMember(const char* key, xmlrpc_type expected,
                                        xmlrpc_value*& value) const;

    XmlRpcValue struct_;
};

// A string value holding the text as carried UTF-8 (see WireText.h), every
// CR kept (it is written as a character reference); a lone surrogate is
// refused.
vestrel::BaseError* newStringValue(std::u16string_view text, XmlRpcValue& value);
// A dateTime.iso8601 value; refused unless isWireDate.
vestrel::BaseError* newDateValue(const vestrel::DateTime& date, XmlRpcValue& value);
// A double value, or null with a fault in env for a NaN or an infinity: the
// library's serialiser writes NaN as 0 and never returns from an infinity.
XmlRpcValue buildDoubleValue(xmlrpc_env* env, double number);
// The text of a string value, carried characters restored; a text holding
// a NUL is refused.
vestrel::BaseError* readStringValue(xmlrpc_value* value, std::u16string& text);
// A date that does not survive the wire (see isWireDate) gives errGetValue.
vestrel::BaseError* readDateValue(xmlrpc_value* value, vestrel::DateTime& date);
// A NaN or an infinity gives errGetValue.
vestrel::BaseError* readDoubleValue(xmlrpc_value* value, double& number);

// The date and time of a dateTime value's fields (its fraction dropped).
vestrel::DateTime dateOf(const xmlrpc_datetime& fields);

// Whether a date survives being written and read back by xmlrpc-c: a year
// of four digits and a real calendar date and time of day.
bool isWireDate(const vestrel::DateTime& date);

// A ":long" member's text as a number: leading blanks skipped, an optional
// sign, the digits up to the first other character, wrapping on overflow;
// a text without digits gives 0.
std::int64_t parseLongText(std::string_view text);

bool endsWith(std::string_view text, std::string_view suffix);

// Marks the XML-RPC client as started; later calls do nothing.
void initRpcClient();
// errClientNotInit until initRpcClient has run.
vestrel::BaseError* checkRpcClient();

} // namespace orvane
