// Feeds arbitrary values of Evolution's (store path, the message's file,
// subject: texts of any length, none, not UTF-8; the same texts as an
// event's UID, recurrence id and summary) to what reads them into the
// add-in's item, and that item into its record, which must stay within the
// record's size and read back.

#include "EvolutionAppointment.h"
#include "EvolutionMessage.h"
#include "MainMod.h"

#include <cstddef>
#include <cstdint>
#include <orvane/watchrecords/CopyDataRecords.h>
#include <string>

namespace {

void checkRecordOf(orvane::addin::Item& item) {
    const auto record =
        orvane::watcher::encodeItemRecord(orvane::addin::savedItemRecord(item, item.itemClass()));
    if (record.size() > orvane::watcher::ItemRecord::kMaxSize ||
        !orvane::watcher::decodeItemRecord(record)) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::addin;
    using namespace orvane::addin::evolution;
    std::string fields[4];
    std::size_t field = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && field < 3) {
            ++field;
        } else {
            fields[field].push_back(static_cast<char>(data[i]));
        }
    }
    const MessageValues values{fields[0], fields[1], fields[2]};
    // The folder is one of the profile's stores, or none of them.
    std::vector<orvane::platform::mapi::maildir::ProfileSetting> profiles(1);
    if (size % 2 == 1) {
        profiles.front().stores.push_back({"Mail", values.storePath});
    }
    const auto place = messagePlaceOf(values.storePath, values.messageFile);
    if (place && (place->unique.empty() || place->unique.find('/') != std::string::npos ||
                  place->dir.find('/') != std::string::npos)) {
        __builtin_trap();
    }
    if (const auto item = EvolutionMessage::of(values, profiles)) {
        checkRecordOf(*item);
    }
    const AppointmentValues event{size % 3 != 0, size % 5 == 0, fields[2], fields[1], fields[3]};
    if (const auto item = EvolutionAppointment::of(event)) {
        checkRecordOf(*item);
    }
    return 0;
}
