// What the module makes of Evolution's values, and how it hands records on,
// without Evolution: the item named as the crawler names the file, the
// record's limits for any text, and a watcher that does not answer.

#include "EvolutionAppointment.h"
#include "EvolutionMessage.h"
#include "MainMod.h"
#include "QueuedSender.h"
#include "UpperHex.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <orvane/platform/mapi/maildir/MessageEntryId.h>
#include <orvane/watchrecords/CopyDataRecords.h>
#include <vestrel/testing/CompletesInTime.h>
#include <vestrel/testing/Eventually.h>

namespace orvane::addin::evolution {
namespace {

namespace maildir = platform::mapi::maildir;

// Evolution names the file of a message; its place in the tree is the
// folder as the crawler meets it on disk, whatever Evolution shows for it:
// its inbox as "." or below a ".." folder's name, a dot inside a name
// written "_2E", names in UTF-8 or IMAP's modified UTF-7.
TEST(EvolutionValuesTest, AMessageFileIsPlacedInItsMaildirPlusPlusFolder) {
    const std::string store = "/home/bob/Maildir";
    const struct {
        std::string file;
        std::optional<MessagePlace> place;
    } cases[] = {
        {store + "/./cur/1.M1P1.host:2,S", MessagePlace{"", "1.M1P1.host"}},
        {store + "/cur/1.M1P1.host:2,S", MessagePlace{"", "1.M1P1.host"}},
        {store + "/new/1.M1P1.host", MessagePlace{"", "1.M1P1.host"}},
        {store + "/.Work/cur/1.M1:2,RS", MessagePlace{".Work", "1.M1"}},
        {store + "/.Work.Q1/cur/1.M1:2,S", MessagePlace{".Work.Q1", "1.M1"}},
        {store + "/.v1_2E2/cur/1.M1:2,S", MessagePlace{".v1_2E2", "1.M1"}},
        {store + "/.Entw\xC3\xBCrfe/new/1.M1", MessagePlace{".Entw\xC3\xBCrfe", "1.M1"}},
        {store + "/.\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B/cur/1.M1:2,",
         MessagePlace{".\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B", "1.M1"}},
        {store + "/.Entw&APw-rfe/cur/1.M1:2,S", MessagePlace{".Entw&APw-rfe", "1.M1"}},
        {store + "/..Sub/cur/1.M1:2,S", MessagePlace{"..Sub", "1.M1"}},
        {store + "/.Caf\xE9/cur/1.M1:2,S", MessagePlace{".Caf\xE9", "1.M1"}},
        {store + "/.Work/cur/a:b:2,S", MessagePlace{".Work", "a:b"}},
        {store + "/.Work/cur/a:3,S", MessagePlace{".Work", "a:3,S"}},
        {store + "/.Work/tmp/1.M1", std::nullopt},
        {store + "/Work/cur/1.M1", std::nullopt},
        {store + "/.Work/Sub/cur/1.M1", std::nullopt},
        {store + "/.Work/../../Other/cur/1.M1", std::nullopt},
        {"/home/bob/Other/cur/1.M1", std::nullopt},
        {"/home/bob/Other/.Work/cur/1.M1", std::nullopt},
        {store + "/cur/", std::nullopt},
        {store + "/cur/:2,S", std::nullopt},
        {"", std::nullopt},
        {"cur/1.M1", std::nullopt},
        {store + std::string("/.A\0B/cur/1", 11), std::nullopt},
    };
    for (const auto& each : cases) {
        const auto place = messagePlaceOf(store, each.file);
        EXPECT_EQ(place.has_value(), each.place.has_value()) << each.file;
        if (place && each.place) {
            EXPECT_EQ(place->dir, each.place->dir) << each.file;
            EXPECT_EQ(place->unique, each.place->unique) << each.file;
        }
    }
    // The account's path as Evolution writes it, with a closing slash.
    EXPECT_EQ(messagePlaceOf(store + "/", store + "/.Work/cur/1.M1:2,S"),
              (MessagePlace{".Work", "1.M1"}));
    EXPECT_FALSE(messagePlaceOf("", store + "/cur/1.M1"));
}

TEST(EvolutionValuesTest, AMessageOfAProfileStoreIsNamedByItsFilesEntryIdentifier) {
    std::vector<maildir::ProfileSetting> profiles(1);
    profiles[0].stores.push_back({"Mail", "/home/bob/Maildir"});
    const auto item = EvolutionMessage::of(
        {"/home/bob/Maildir/", "/home/bob/Maildir/.Work/cur/1700000001.M1P1.host:2,S", "RE: Plans"},
        profiles);
    ASSERT_TRUE(item);
    const auto id = maildir::messageEntryId("/home/bob/Maildir", ".Work", "1700000001.M1P1.host");
    EXPECT_EQ(item->property(u"EntryID"),
              upperHexOf({reinterpret_cast<const char*>(id.data()), id.size()}));
    EXPECT_EQ(item->property(u"Subject"), u"RE: Plans");
    EXPECT_EQ(item->property(u"ConversationTopic"), u"Plans");

    EXPECT_FALSE(EvolutionMessage::of({"/home/bob/Other", "/home/bob/Other/cur/1", "x"}, profiles))
        << "a Maildir that is no store of the profiles";
    EXPECT_FALSE(EvolutionMessage::of({"", "/home/bob/Maildir/cur/1", "x"}, profiles))
        << "not a Maildir";
    EXPECT_FALSE(EvolutionMessage::of({"/home/bob/Maildir", "", "x"}, profiles)) << "no file";
    EXPECT_FALSE(EvolutionMessage::of(
        {"/home/bob/Maildir", "/home/bob/Maildir/cur/" + std::string(2000, '9'), "x"}, profiles))
        << "a file whose identifier no record holds";
    EXPECT_FALSE(EvolutionMessage::of(
        {"/home/bob/Maildir", "/home/bob/Maildir/." + std::string(2000, 'F') + "/cur/1", "x"},
        profiles))
        << "a folder whose identifier no record holds";
}

TEST(EvolutionValuesTest, AnySubjectGivesARecordWithinItsLimit) {
    std::vector<maildir::ProfileSetting> profiles(1);
    profiles[0].stores.push_back({"Mail", "/m"});
    const std::string subjects[] = {"", std::string(100000, 'x'), "Caf\xE9 \xFF\xFE",
                                    std::string(3000, '\x80')};
    for (const auto& subject : subjects) {
        const auto item = EvolutionMessage::of({"/m", "/m/cur/1.M1:2,S", subject}, profiles);
        ASSERT_TRUE(item);
        const auto record = watcher::encodeItemRecord(savedItemRecord(*item, item->itemClass()));
        EXPECT_LE(record.size(), watcher::ItemRecord::kMaxSize) << subject.size();
        const auto decoded = watcher::decodeItemRecord(record);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->entryId, item->property(u"EntryID"));
    }
}

// An event is named by its UID's bytes in hexadecimal digits (with a zero
// byte and the recurrence id for one occurrence); a new one by nothing yet;
// one without UID, or too long for the record, names no item.
TEST(EvolutionValuesTest, AnEventIsNamedByItsUidAndItsAttendeesMakeItAMeeting) {
    const struct {
        AppointmentValues values;
        std::optional<std::u16string> entryId;
        std::int32_t itemClass;
    } cases[] = {
        {{true, false, "ab@x", "", "Review"}, u"61624078", watcher::ItemRecord::kAppointment},
        {{true, true, "ab@x", "", "Review"}, u"61624078", watcher::ItemRecord::kMeetingRequest},
        {{true, false, "ab", "20231106T100000Z", "Review"},
         u"6162"
         u"00"
         u"3230323331313036543130303030305A",
         watcher::ItemRecord::kAppointment},
        {{false, true, "ab@x", "", "Review"}, u"", watcher::ItemRecord::kMeetingRequest},
        {{true, false, "", "", "Review"}, std::nullopt, 0},
        {{true, false, std::string(600, 'u'), "", "Review"}, std::nullopt, 0},
        {{true, false, std::string(500, 'u'), std::string(100, 'r'), "Review"}, std::nullopt, 0},
    };
    for (const auto& each : cases) {
        const auto label = each.values.uid.substr(0, 8) + "/" + each.values.recurrenceId;
        EXPECT_EQ(appointmentEntryId(each.values), each.entryId) << label;
        const auto item = EvolutionAppointment::of(each.values);
        ASSERT_EQ(item != nullptr, each.entryId.has_value()) << label;
        if (item) {
            EXPECT_EQ(item->itemClass(), each.itemClass) << label;
            EXPECT_EQ(item->property(u"Subject"), u"Review") << label;
            EXPECT_EQ(item->property(u"ConversationTopic"), u"Review") << label;
        }
    }
}

// Whatever the event's texts, its record stays within its size and names
// it.
TEST(EvolutionValuesTest, AnyEventGivesARecordWithinItsLimit) {
    const std::string texts[] = {"", std::string(100000, 'x'), "Caf\xE9 \xFF\xFE",
                                 std::string(3000, '\x80'), std::string(515, '7')};
    for (const auto& uid : texts) {
        for (const auto& summary : texts) {
            const auto item = EvolutionAppointment::of({true, true, uid, "", summary});
            if (!item) {
                EXPECT_TRUE(uid.empty() || uid.size() > 500) << uid.size();
                continue;
            }
            const auto record =
                watcher::encodeItemRecord(savedItemRecord(*item, item->itemClass()));
            EXPECT_LE(record.size(), watcher::ItemRecord::kMaxSize) << uid.size();
            const auto decoded = watcher::decodeItemRecord(record);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->entryId, item->property(u"EntryID"));
            EXPECT_EQ(decoded->classOrWindow, watcher::ItemRecord::kMeetingRequest);
        }
    }
}

// A watcher that takes no record holds Evolution's main loop up not at all;
// what waits meanwhile is the newest of what was sent.
TEST(EvolutionValuesTest, AWatcherThatDoesNotAnswerHoldsNothingUpAndGetsTheNewestRecords) {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<watcher::Bytes> delivered;
    QueuedSender sender([&](const watcher::Bytes& record) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
        delivered.push_back(record);
    });
    const auto record = [](int n) { return watcher::Bytes(4, static_cast<std::byte>(n)); };
    vestrel::testing::expectCompletesInTime(
        [&] {
            for (int n = 0; n < 20; ++n) {
                sender.send(record(n));
                sender.send(record(n));
            }
        },
        [&] {
            const std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        });
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(vestrel::testing::eventually([&] {
        const std::lock_guard lock(mutex);
        return !delivered.empty() && delivered.back() == record(19);
    }));
    const std::lock_guard lock(mutex);
    // The one being delivered when the watcher stopped answering, and what
    // waited: repeats and the oldest were let go.
    EXPECT_LE(delivered.size(), 2 + QueuedSender::kMostWaiting);
}

} // namespace
} // namespace orvane::addin::evolution
