#pragma once

// A noun's struct packed into one block of bytes, for lists that hold many
// nouns and show a few: a message's struct takes several thousand bytes in
// the value library's cells, its packed form a few hundred. Unpacking makes
// a noun of the same class whose struct has the same members, in order,
// with the same types and contents.

#include "orvane/model/BaseNoun.h"
#include "vestrel/BaseError.h"
#include "vestrel/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class PackedNoun {
public:
    // Nothing when the noun has no struct or holds a value that has no
    // content to pack (a C pointer) or nests too deeply.
    static std::optional<PackedNoun> pack(BaseNoun& noun);

    // A new noun whose one reference is in the thread's release pool, as
    // the registry makes it.
    vestrel::BaseError* unpack(BaseNoun*& noun) const;

    // The string member's bytes as the struct holds them (the carried form
    // of WireText.h), read without unpacking; nothing when there is no
    // string member of that name.
    std::optional<std::string> stringMember(std::string_view key) const;

    // A property as the noun's own getters read it (BaseNoun), without
    // unpacking: the same fallbacks for a member missing or of another
    // type, a 64-bit number in either of its forms.
    std::u16string stringProperty(std::string_view key) const;
    std::int64_t int64Property(std::string_view key) const;
    vestrel::DateTime dateProperty(std::string_view key) const;

    std::size_t size() const { return bytes_.size(); }
    // The packed bytes, to be kept in another form and made a packed noun
    // again with fromBytes; bytes from anywhere else are no packed noun.
    const std::string& bytes() const { return bytes_; }
    static PackedNoun fromBytes(std::string bytes) { return PackedNoun(std::move(bytes)); }

    // A text kept beside the packed bytes need not be held twice. liftString
    // gives the packed bytes with the top-level struct's string member of
    // that name emptied, when it held exactly text (not empty); putString
    // gives them with the emptied member holding text again. Nothing when
    // there is no such member, or it held something else.
    static std::optional<std::string> liftString(std::string_view bytes, std::string_view key,
                                                 std::string_view text);
    static std::optional<std::string> putString(std::string_view bytes, std::string_view key,
                                                std::string_view text);

    // The packed form written piece by piece, by a reader that makes packed
    // nouns straight from text. A struct or an array is its members or
    // items followed by close(): the kind and count go before them.
    static void appendString(std::string_view bytes, std::string& out);
    // False when the value cannot be packed.
    static bool appendValue(xmlrpc_value* value, std::string& out);
    // The name's number, written; 0 (and nothing written) when the name is
    // not one the shared table lists.
    static std::uint32_t appendMemberName(std::string_view name, std::string& out);
    // The name spelled out, for a reader without the shared table (the
    // server's Java side): a packed noun reads it as any unlisted name.
    static void appendMemberText(std::string_view name, std::string& out);
    static void appendInteger(std::int64_t value, std::string& out);
    static void appendBool(bool value, std::string& out);
    static void appendDate(const vestrel::DateTime& date, std::string& out);
    static void appendNil(std::string& out);
    static void closeStruct(std::size_t start, std::uint64_t members, std::string& out);
    static void closeArray(std::size_t start, std::uint64_t items, std::string& out);

private:
    explicit PackedNoun(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string bytes_;
};

} // namespace orvane
