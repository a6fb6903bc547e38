// Feeds arbitrary values of a contact in Evolution's editor (its address
// book and UID, names, addresses: texts of any length, none, not UTF-8) to
// what reads them into the add-in's item, and that item into its record,
// saved or new, which must stay within the record's size and read back.

#include "EvolutionContact.h"
#include "MainMod.h"

#include <cstddef>
#include <cstdint>
#include <orvane/watchrecords/CopyDataRecords.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::addin;
    using namespace orvane::addin::evolution;
    using orvane::watcher::ItemRecord;
    if (size == 0) {
        return 0;
    }
    ContactValues values;
    values.isList = (data[0] & 1) != 0;
    values.isNew = (data[0] & 2) != 0;
    std::string* fields[] = {&values.bookUid,       &values.uid,           &values.fullName,
                             &values.fileAs,        &values.givenName,     &values.familyName,
                             &values.emails[0],     &values.emails[1],     &values.emails[2],
                             &values.emailTypes[0], &values.emailTypes[1], &values.emailTypes[2]};
    std::size_t field = 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && field + 1 < std::size(fields)) {
            ++field;
        } else {
            fields[field]->push_back(static_cast<char>(data[i]));
        }
    }
    (void)changedContactProperties(ContactValues{}, values);
    const auto contact = EvolutionContact::of(values);
    if (!contact) {
        return 0;
    }
    // The record the add-in builds for it: saved, or new with its name.
    ItemRecord record = savedItemRecord(*contact, contact->itemClass());
    if (contact->property(u"EntryID").empty()) {
        record = ItemRecord{
            ItemRecord::kNewItem, contact->itemClass(), {}, contact->property(u"FullName"), {}};
    }
    const auto encoded = orvane::watcher::encodeItemRecord(record);
    if (encoded.size() > ItemRecord::kMaxSize || !orvane::watcher::decodeItemRecord(encoded)) {
        __builtin_trap();
    }
    return 0;
}
