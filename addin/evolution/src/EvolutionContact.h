#pragma once

// A contact or contact list of Evolution's address books, as the add-in's
// item: named by its address book and UID, with the names and e-mail
// addresses its record shows or that tell it apart.

#include <array>
#include <memory>
#include <optional>
#include <orvane/addin/Item.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::addin::evolution {

// What Evolution's contact editor holds of one contact: bytes as it holds
// them, any of them possibly empty, too long or not UTF-8.
struct ContactValues {
    bool isList = false;
    // Not saved yet: it has no UID in its address book.
    bool isNew = false;
    std::string bookUid; // the address book's UID
    std::string uid;     // the contact's UID in it
    std::string fullName;
    std::string fileAs;
    std::string givenName;
    std::string familyName;
    std::array<std::string, 3> emails;
    std::array<std::string, 3> emailTypes; // "WORK", "HOME" ...

    bool operator==(const ContactValues&) const = default;
};

// The entry identifier of a saved contact: the hexadecimal digits of the
// address book's UID, a zero byte and the contact's UID. Empty for a new
// contact; nothing when it would not fit an item record.
std::optional<std::u16string> contactEntryId(const ContactValues& values);

// The names of the contact's properties that differ between the two, among
// those whose change the add-in follows ("FullName", "Email2Address" ...).
std::vector<std::u16string_view> changedContactProperties(const ContactValues& before,
                                                          const ContactValues& after);

class EvolutionContact final : public Item {
public:
    // Null when the values name no contact a record could hold.
    static std::shared_ptr<EvolutionContact> of(const ContactValues& values);

    // The same contact with the editor's values now.
    bool update(const ContactValues& values);

    std::int32_t itemClass() override;
    std::u16string property(std::u16string_view name) override;
    void advise(ItemEvents* sink) override { sink_ = sink; }
    ItemEvents* sink() const { return sink_; }

    explicit EvolutionContact(ContactValues values, std::u16string entryId);

private:
    ContactValues values_;
    std::u16string entryId_;
    ItemEvents* sink_ = nullptr;
};

} // namespace orvane::addin::evolution
