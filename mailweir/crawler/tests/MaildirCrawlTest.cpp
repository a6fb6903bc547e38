// The crawler over real mail on disk: a generated Maildir++ tree crawled
// into the recording server interface, then mail delivered, deleted and
// moved on disk followed into sync calls.

#include "orvane/mailweir/AddressBookService.h"
#include "orvane/mailweir/CrawlStatus.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/OutlookAutomation.h"
#include "orvane/mailweir/PersonCache.h"
#include "support/CrawlerUse.h"
#include "support/RecordingMailClient.h"
#include "support/RecordingProxy.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IMessage.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/mapi/maildir/MaildirProvider.h>
#include <orvane/platform/registry/HiveLocations.h>
#include <set>
#include <thread>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::testing {
namespace {

using namespace platform::mapi;
namespace fs = std::filesystem;

class SilentAgent : public CrawlStatusReceiver {
public:
    std::int32_t updateStatus(const CrawlStatus&) override { return 1; }
};

class MaildirCrawlTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = temp_.path() / "Maildir";
        for (const char* folder : {"", ".Sent", ".Trash", ".Archive"}) {
            for (const char* sub : {"cur", "new", "tmp"}) {
                fs::create_directories(root_ / folder / sub);
            }
        }
        write("", "cur/1001.M1P1.host:2,S",
              "From: Ann Example <ann@example.org>\nTo: Bob Builder <bob@example.org>\n"
              "Subject: Plans\nDate: Mon, 14 Dec 2026 08:00:00 +0000\n\nHello Bob.\n");
        write("", "cur/1002.M1P1.host:2,",
              "From: ann@example.org\nTo: bob@example.org\nSubject: files\n"
              "Date: Mon, 14 Dec 2026 09:00:00 +0000\nMIME-Version: 1.0\n"
              "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n"
              "See the plan.\n--b\nContent-Type: application/octet-stream; name=\"plan.odt\"\n"
              "Content-Disposition: attachment; filename=\"plan.odt\"\n"
              "Content-Transfer-Encoding: base64\n\nAAECAwQ=\n--b--\n");
        write("", "new/1003.M1P1.host",
              "From: Carol <carol@example.org>\nTo: ann@example.org\nSubject: RE:   Budget 2002\n"
              "Date: Mon, 14 Dec 2026 10:00:00 +0000\n\nFine.\n");
        write(".Sent", "cur/1004.M1P1.host:2,S",
              "From: ann@example.org\nTo: Carol <carol@example.org>\nSubject: Sent one\n"
              "Date: Mon, 14 Dec 2026 07:00:00 +0000\n\nOut.\n");
        write(".Trash", "cur/1005.M1P1.host:2,S",
              "From: spam@example.org\nSubject: Thrown away\n\nGone.\n");
        const std::string settings =
            "[Work]\ndefault = yes\nstore Mailbox = " + root_.string() + "\n";
        installProvider(
            std::make_shared<maildir::MaildirProvider>(maildir::parseProfileSettings(settings)));
        proxy_ = vestrel::Ref<RecordingProxy>::adopt(new RecordingProxy);
        serveProxy(*proxy_);
    }

    void TearDown() override {
        endCrawlerUse();
        installProvider(nullptr);
    }

    void write(const std::string& folder, const std::string& name, const std::string& text) {
        std::ofstream(root_ / folder / name, std::ios::binary) << text;
    }

    static std::u16string subjectOf(const std::u16string& url) {
        const std::string hex = vestrel::toNarrow(url.substr(9), vestrel::kEncodingUtf8);
        std::vector<BYTE> id(hex.size() / 2);
        MAPIManager* manager = nullptr;
        MapiRef<IMessage> message;
        if (!FBinFromHex(hex.c_str(), id.data()) || MAPIManager::getInstance(manager) != nullptr ||
            manager->openEntry(static_cast<ULONG>(id.size()), id.data(),
                               message.outAs<IUnknown>()) != nullptr) {
            return u"?";
        }
        MAPIBufferHolder<SPropValue> subject;
        std::u16string text;
        if (FAILED(HrGetOneProp(message.get(), PR_SUBJECT_A, subject.out())) ||
            getStringProp(*subject.get(), text) != nullptr) {
            return u"?";
        }
        return text;
    }

    // Crawls the folders and answers the recorded mail by subject.
    std::map<std::u16string, RecordedMail> crawl(const std::vector<std::u16string>& folders) {
        std::vector<FolderRecord> selected(folders.size());
        for (std::size_t i = 0; i < folders.size(); ++i) {
            selected[i].path = folders[i];
        }
        proxy_->setProperty(u"TrollFolders", encodeFolderRecords(selected));
        EXPECT_EQ(Mailweir::initMAPI(), nullptr);
        EXPECT_EQ(Mailweir::initTroll(false), nullptr);
        SilentAgent agent;
        bool more = true;
        while (more && !::testing::Test::HasFailure()) {
            EXPECT_EQ(Mailweir::addMoreMessages(&agent, more), nullptr);
        }
        EXPECT_EQ(Mailweir::deinitTroll(), nullptr);
        std::map<std::u16string, RecordedMail> bySubject;
        for (const RecordedMail& mail : proxy_->mails()) {
            bySubject.emplace(mail.get("Name"), mail);
        }
        return bySubject;
    }

    vestrel::ReleasePool pool_;
    vestrel::testing::TempFolder temp_;
    fs::path root_;
    vestrel::Ref<RecordingProxy> proxy_;
};

TEST_F(MaildirCrawlTest, ACrawlAndTheMailThatFollowsReachTheServer) {
    const auto bySubject = crawl({u"Mailbox/Inbox", u"Mailbox/Sent"});
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(bySubject.size(), 4u); // the trash is never crawled
    const RecordedMail& plans = bySubject.at(u"Plans");
    EXPECT_EQ(plans.sender->email, u"ann@example.org");
    EXPECT_EQ(plans.sender->name, u"Ann Example");
    ASSERT_EQ(plans.recipients.size(), 1u);
    EXPECT_EQ(plans.recipients[0].email, u"bob@example.org");
    EXPECT_EQ(plans.get("Digest"), u"Hello Bob.\n");
    EXPECT_EQ(plans.get("Topic"), u"Plans");
    const RecordedMail& files = bySubject.at(u"files");
    ASSERT_EQ(files.attachments.size(), 1u);
    EXPECT_EQ(files.attachments[0]->getName(), u"plan.odt");
    EXPECT_EQ(files.attachments[0]->getURL(),
              u"outlook_file:/" + files.get("URL").substr(9) + u"?plan.odt");
    EXPECT_EQ(bySubject.at(u"RE:   Budget 2002").get("Topic"), u"Budget2002");
    EXPECT_EQ(bySubject.at(u"Sent one").recipients[0].email, u"carol@example.org");

    // Delivered, deleted and moved on disk after the crawl.
    write("", "tmp/1006.M1P1.host", "From: dan@example.org\nSubject: Fresh\n\nNew.\n");
    fs::rename(root_ / "tmp/1006.M1P1.host", root_ / "new/1006.M1P1.host");
    fs::remove(root_ / "new/1003.M1P1.host");
    fs::rename(root_ / "cur/1001.M1P1.host:2,S", root_ / ".Archive/cur/1001.M1P1.host:2,S");

    const std::u16string deleted = bySubject.at(u"RE:   Budget 2002").get("URL");
    const std::u16string movedFrom = plans.get("URL");
    std::set<std::u16string> synced;
    // Each round syncs once more; a failed sync ends the wait.
    vestrel::BaseError* syncError = nullptr;
    const auto syncAgain = [&] {
        syncError = Mailweir::syncNewMail();
        for (const auto& batch : proxy_->synced()) {
            synced.insert(batch.begin(), batch.end());
        }
        std::this_thread::yield();
    };
    vestrel::testing::eventually([&] { return syncError != nullptr || synced.size() >= 4; },
                                 std::chrono::seconds(30), syncAgain);
    ASSERT_EQ(syncError, nullptr);
    ASSERT_EQ(synced.size(), 4u);
    EXPECT_TRUE(synced.contains(deleted));
    EXPECT_TRUE(synced.contains(movedFrom));
    std::multiset<std::u16string> opened;
    for (const std::u16string& url : synced) {
        if (url != deleted && url != movedFrom) {
            opened.insert(subjectOf(url));
        }
    }
    EXPECT_EQ(opened, (std::multiset<std::u16string>{u"Fresh", u"Plans"}));
}

// The sync sleeps until the store's watch records a change: mail delivered
// on disk wakes it, and the one sync that follows brings that mail.
TEST_F(MaildirCrawlTest, MailDeliveredOnDiskWakesTheSleepingSync) {
    ASSERT_EQ(crawl({u"Mailbox/Inbox"}).size(), 3u);
    ASSERT_FALSE(HasFailure());
    // What the crawl left is taken first, so only the delivery can wake it.
    Mailweir::awaitNewMail(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    auto woken = std::async(std::launch::async, [] {
        return Mailweir::awaitNewMail(std::chrono::hours(1), std::chrono::hours(1));
    });
    write("", "tmp/1006.M1P1.host", "From: dan@example.org\nSubject: Fresh\n\nNew.\n");
    fs::rename(root_ / "tmp/1006.M1P1.host", root_ / "new/1006.M1P1.host");
    ASSERT_TRUE(woken.get());
    ASSERT_EQ(Mailweir::syncNewMail(), nullptr);
    ASSERT_EQ(proxy_->synced().size(), 1u);
    ASSERT_EQ(proxy_->synced()[0].size(), 1u);
    EXPECT_EQ(subjectOf(proxy_->synced()[0][0]), u"Fresh");
}

// A first crawl's folders are the Inbox and Sent of the profile's default
// store only: a second store is an archive, its Inbox and Sent folders like
// any other.
TEST_F(MaildirCrawlTest, TheDefaultFoldersAreTheInboxAndSentOfTheDefaultStore) {
    const fs::path archive = temp_.path() / "Old mail";
    for (const char* folder : {"", ".Sent"}) {
        for (const char* sub : {"cur", "new", "tmp"}) {
            fs::create_directories(archive / folder / sub);
        }
    }
    installProvider(std::make_shared<maildir::MaildirProvider>(
        maildir::parseProfileSettings("[Work]\ndefault = yes\nstore Mailbox = " + root_.string() +
                                      "\nstore Old mail = " + archive.string() + "\n")));
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    ASSERT_EQ(Mailweir::startSession(), nullptr);
    MAPIManager* manager = nullptr;
    ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
    std::vector<FolderRecord> defaults;
    ASSERT_EQ(manager->collectTrollFolderRecords(defaults), nullptr);
    std::vector<std::u16string> paths;
    for (const FolderRecord& record : defaults) {
        paths.push_back(record.path);
    }
    EXPECT_EQ(paths, (std::vector<std::u16string>{u"Mailbox/Inbox", u"Mailbox/Sent"}));
    EXPECT_NE(manager->findFolderByPath(u"Old mail/Sent"), nullptr);
}

// A store written as a person writes it by hand: from the home folder ("~",
// "$HOME") or beside the settings file. Each is gathered.
TEST_F(MaildirCrawlTest, StoresWrittenFromHomeOrBesideTheSettingsAreGathered) {
    const fs::path home = temp_.path() / "home";
    const fs::path config = temp_.path() / "config" / "orvane";
    const vestrel::testing::ScopedVariable homeVariable("HOME", home.c_str());
    const std::pair<fs::path, const char*> stores[] = {
        {home / "Maildir", "Tilde"}, {home / "Other", "Home"}, {config / "Local", "Beside"}};
    for (const auto& [folder, subject] : stores) {
        for (const char* sub : {"cur", "new", "tmp"}) {
            fs::create_directories(folder / sub);
        }
        std::ofstream(folder / "cur" / "1.M1P1.host:2,S", std::ios::binary)
            << "From: ann@example.org\nSubject: " << subject << "\n\nHello.\n";
    }
    std::ofstream(config / "mail-profiles.conf")
        << "[Work]\ndefault = yes\nstore Tilde = ~/Maildir\nstore Home = $HOME/Other\n"
           "store Beside = Local\n";
    installProvider(maildir::MaildirProvider::fromFile(config / "mail-profiles.conf"));
    const auto bySubject = crawl({u"Tilde/Inbox", u"Home/Inbox", u"Beside/Inbox"});
    ASSERT_FALSE(HasFailure());
    for (const auto& [folder, subject] : stores) {
        EXPECT_EQ(bySubject.count(vestrel::fromNarrow(subject, vestrel::kEncodingUtf8)), 1u)
            << folder;
    }
}

// The profiles are read on every call from the settings file as it is now:
// a profile added while the crawler runs is listed and opens at the next
// call, an address book named meanwhile is the open session's, and a file
// that no longer parses keeps the profiles read before and says which line
// is wrong.
TEST_F(MaildirCrawlTest, AnEditedSettingsFileIsSeenAtTheNextCall) {
    const fs::path settings = temp_.path() / "mail-profiles.conf";
    const std::string work = "[Work]\ndefault = yes\nstore Mailbox = " + root_.string() + "\n";
    std::ofstream(settings) << work;
    std::vector<std::string> told;
    installProvider(maildir::MaildirProvider::fromFile(
        settings, {}, [&](const std::string& problem) { told.push_back(problem); }));
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    std::u16string names;
    ASSERT_EQ(MAPISessionManager::getProfiles(names), nullptr);
    EXPECT_EQ(names, u"Work");
    MapiRef<IMAPISession> open;
    ASSERT_EQ(MAPILogonEx(0, "Work", nullptr, MAPI_EXPLICIT_PROFILE, open.out()), S_OK);
    EntryIdBuffer card;
    EXPECT_EQ(AddressBookService(open.get()).findEntryId(u"Zo\u00eb", u"zoe@example.org", card),
              MAPI_E_NOT_FOUND);

    std::ofstream(temp_.path() / "cards.vcf")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\u00eb\r\nEMAIL:zoe@example.org\r\nEND:VCARD\r\n";
    std::ofstream(settings) << work << "address book = cards.vcf\n[Home]\nstore Home mail = "
                            << root_.string() << "\n";
    ASSERT_EQ(MAPISessionManager::getProfiles(names), nullptr);
    EXPECT_EQ(names, u"Work;Home");
    MapiRef<IMAPISession> home;
    EXPECT_EQ(MAPILogonEx(0, "Home", nullptr, MAPI_EXPLICIT_PROFILE, home.out()), S_OK);
    EXPECT_EQ(AddressBookService(open.get()).findEntryId(u"Zo\u00eb", u"zoe@example.org", card),
              S_OK);
    EXPECT_TRUE(told.empty());

    std::ofstream(settings, std::ios::app) << "[Broken\n";
    ASSERT_EQ(MAPISessionManager::getProfiles(names), nullptr);
    EXPECT_EQ(names, u"Work;Home");
    EXPECT_EQ(told, std::vector<std::string>{settings.string() +
                                             ", line 7: a profile heading is \"[name]\"; the "
                                             "profiles read before stay as they were"});
}

// Odd mail on disk reaches the server whole: the text of HTML-only mail, a
// subject with a NUL in it, and an attached message without a file name,
// which then opens by the name it was given.
TEST_F(MaildirCrawlTest, OddMailReachesTheServerWholeAndOpens) {
    write(".Archive", "cur/2001.M1P1.host:2,S",
          "From: ann@example.org\nSubject: Html only\nContent-Type: text/html; charset=utf-8\n\n"
          "<html><head><style>p{}</style></head><body><p>Dear&nbsp;Bob,</p>"
          "<p>see you &#x1F600;</p></body></html>\n");
    const char nul[] = "From: ann@example.org\nSubject: Null\0byte\n\nText.\n";
    write(".Archive", "cur/2002.M1P1.host:2,S", std::string(nul, sizeof nul - 1));
    write(".Archive", "cur/2003.M1P1.host:2,S",
          "From: ann@example.org\nSubject: Forward\nMIME-Version: 1.0\n"
          "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n"
          "Below.\n--b\nContent-Type: message/rfc822\n\nSubject: FW: Notes\n"
          "Content-Type: text/html\n\n<p>The notes.</p>\n--b--\n");
    const auto bySubject = crawl({u"Mailbox/Archive"});
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(bySubject.size(), 3u);
    EXPECT_EQ(bySubject.at(u"Html only").get("Digest"), u"Dear\u00a0Bob,\n\nsee you \U0001F600");
    EXPECT_EQ(bySubject.at(u"Null byte").get("Digest"), u"Text.\n");
    const RecordedMail& forward = bySubject.at(u"Forward");
    ASSERT_EQ(forward.attachments.size(), 1u);
    EXPECT_EQ(forward.attachments[0]->getName(), u"FW: Notes.eml");

    // Opened as any attachment: saved privately and handed to the desktop.
    auto client = std::make_shared<RecordingMailClient>();
    setMailClient(client);
    platform::registry::HiveLocations locations;
    locations.userFolder = temp_.path() / "user";
    locations.machineFolder = temp_.path() / "machine";
    locations.runtimeFolder = temp_.path() / "run";
    fs::create_directories(locations.runtimeFolder);
    fs::permissions(locations.runtimeFolder, fs::perms::owner_all);
    platform::registry::HiveLocations::setDefault(locations);
    MAPIManager* manager = nullptr;
    ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
    const bool opened =
        OutlookAutomation().openAttachment(manager, u"FW: Notes.eml", forward.get("URL").substr(9));
    platform::registry::HiveLocations::setDefault(
        platform::registry::HiveLocations::fromEnvironment());
    setMailClient(nullptr);
    ASSERT_TRUE(opened);
    ASSERT_EQ(client->opened.size(), 1u);
    const fs::path saved = client->opened[0];
    EXPECT_EQ(saved.filename(), " Notes.eml.txt");
    std::ifstream in(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "The notes.");
}

TEST_F(MaildirCrawlTest, AMessageWithAHundredThousandRecipientsIsGatheredBounded) {
#if defined(__SANITIZE_THREAD__)
    // One thread parses one huge header here; under the thread sanitizer that
    // takes many minutes and shows nothing the plain build does not.
    GTEST_SKIP() << "a single-threaded bound, checked by the plain build";
#endif
    std::string to = "To: ";
    for (int i = 0; i < 100000; ++i) {
        to += (i == 0 ? "" : ",\n ") + ("r" + std::to_string(i) + "@example.org");
    }
    write("", "cur/1010.M1P1.host:2,S",
          "From: mass@example.org\n" + to + "\nSubject: Everyone\n\nHi all.\n");
    std::vector<std::u16string> warnings;
    setLogSink([&](LogLevel level, std::string_view, std::u16string_view text) {
        if (level == LogLevel::warn) {
            warnings.emplace_back(text);
        }
    });
    const auto bySubject = crawl({u"Mailbox/Inbox"});
    setLogSink({});
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(bySubject.size(), 4u); // the rest of the folder too
    ASSERT_TRUE(bySubject.contains(u"Everyone"));
    const RecordedMail& everyone = bySubject.at(u"Everyone");
    EXPECT_EQ(everyone.recipients.size(), MAPIMessage::kMaxRecipients);
    // The To header itself is cut first, so the store gives fewer than all
    // of them; of those, the ones beyond the bound are left out.
    const std::u16string idHex = everyone.get("URL").substr(9);
    EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                           [&](const std::u16string& line) {
                               return line.starts_with(u"Left out ") &&
                                      line.ends_with(u" recipients of the message " + idHex + u".");
                           }),
              warnings.end());
}

// A message whose header is of megabytes is gathered with what a header may
// hold: a subject of 8 MiB, folded over many lines, is cut and the cut
// logged; of 200,000 headers the first are read and the rest left out.
// Either way the message and those around it reach the server.
TEST_F(MaildirCrawlTest, AMessageWithAHugeHeaderIsGatheredBounded) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a single-threaded bound, checked by the plain build";
#endif
    std::string folded = "Subject: Huge";
    while (folded.size() < 8 * 1024 * 1024) {
        folded += "\n subject words";
    }
    std::string many;
    for (int i = 0; i < 200000; ++i) {
        many += "X-Header-" + std::to_string(i) + ": value\n";
    }
    write("", "cur/1011.M1P1.host:2,S",
          "From: Huge Sender <huge@example.org>\n" + folded + "\nTo: bob@example.org\n\nBody.\n");
    write("", "cur/1012.M1P1.host:2,S",
          "From: many@example.org\nSubject: Many headers\n" + many + "\nBody.\n");
    std::vector<std::u16string> warnings;
    setLogSink([&](LogLevel level, std::string_view, std::u16string_view text) {
        if (level == LogLevel::warn) {
            warnings.emplace_back(text);
        }
    });
    const auto bySubject = crawl({u"Mailbox/Inbox"});
    setLogSink({});
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(bySubject.size(), 5u);

    const auto huge = std::find_if(bySubject.begin(), bySubject.end(), [](const auto& mail) {
        return mail.first.starts_with(u"Huge");
    });
    ASSERT_NE(huge, bySubject.end());
    EXPECT_EQ(huge->first.size(), MAPIMessage::kMaxHeaderValue);
    EXPECT_EQ(huge->second.sender->email, u"huge@example.org");
    ASSERT_EQ(huge->second.recipients.size(), 1u);
    const std::u16string idHex = huge->second.get("URL").substr(9);
    EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                           [&](const std::u16string& line) {
                               return line.starts_with(u"Cut the subject of the message " + idHex +
                                                       u" to 65536 characters of the ");
                           }),
              warnings.end())
        << ::testing::PrintToString(warnings.size());

    ASSERT_TRUE(bySubject.contains(u"Many headers"));
    EXPECT_EQ(bySubject.at(u"Many headers").get("Digest"), u"Body.\n");
}

// A date no local calendar of the system holds leaves its message without
// a date, says so, and costs neither the message nor the rest of the
// gathering; the messages around it keep theirs.
TEST_F(MaildirCrawlTest, ADateOutOfRangeIsLeftEmptyAndTheGatheringGoesOn) {
    struct Case {
        const char* subject;
        const char* date;
        bool dated;
    };
    const Case cases[] = {
        {"Far future", "Sat, 31 Dec 9999 23:59:59 -1200", false},
        {"Ordinary", "Tue, 15 Dec 2026 09:00:00 +0000", true},
        {"Last day", "Thu, 30 Dec 9999 12:00:00 +0000", true},
    };
    int number = 3000;
    for (const auto& c : cases) {
        write("", "cur/" + std::to_string(++number) + ".M1P1.host:2,S",
              std::string("From: ann@example.org\nSubject: ") + c.subject + "\nDate: " + c.date +
                  "\n\nText.\n");
    }
    std::vector<std::u16string> warnings;
    setLogSink([&](LogLevel level, std::string_view, std::u16string_view text) {
        if (level == LogLevel::warn) {
            warnings.emplace_back(text);
        }
    });
    const auto bySubject = crawl({u"Mailbox/Inbox"});
    setLogSink({});
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(bySubject.size(), 3u + std::size(cases));
    for (const auto& c : cases) {
        const auto subject = vestrel::fromNarrow(c.subject, vestrel::kEncodingUtf8);
        ASSERT_TRUE(bySubject.contains(subject)) << c.subject;
        const RecordedMail& mail = bySubject.at(subject);
        EXPECT_EQ(mail.message->hasProperty("Date"), c.dated) << c.subject;
        const std::u16string line = u"The date of the message " + mail.get("URL").substr(9) +
                                    u" lies outside the years 1601 to 9999; it is left empty.";
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), line), c.dated ? 0 : 1) << c.subject;
    }
    EXPECT_TRUE(bySubject.at(u"Plans").message->hasProperty("Date"));
}

} // namespace
} // namespace orvane::testing
