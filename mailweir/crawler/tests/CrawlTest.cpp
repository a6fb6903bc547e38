#include "orvane/mailweir/CrawlClock.h"
#include "orvane/mailweir/CrawlTimeWindow.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/UnstoredMail.h"
#include "support/CrawlCoreFixture.h"
#include "support/RecordingMailClient.h"

#include <orvane/platform/mapi/IMAPISession.h>
#include <set>
#include <tuple>
#include <vector>
#include <vestrel/NumberText.h>

namespace orvane::testing {
namespace {

using namespace platform::mapi;

// An agent that records every status and answers as told.
class RecordingAgent : public CrawlStatusReceiver {
public:
    std::int32_t updateStatus(const CrawlStatus& status) override {
        statuses.push_back(status);
        return static_cast<int>(statuses.size()) == cancelAt ? kCancelCrawl : 1;
    }
    std::vector<CrawlStatus> statuses;
    int cancelAt = -1;
};

class CrawlTest : public CrawlCoreFixture {
protected:
    void TearDown() override {
        CrawlCoreFixture::TearDown();
        setMailClient(nullptr);
        setTickCountSource(nullptr);
    }

    void selectFolders(const std::vector<std::u16string>& paths) { chooseFolders(*proxy_, paths); }

    // Runs the crawl to its end; answers the number of steps.
    int runCrawl(bool quiet, RecordingAgent& agent) {
        EXPECT_EQ(Mailweir::initTroll(quiet), nullptr);
        int steps = 0;
        bool more = true;
        while (more && steps < 1000) {
            EXPECT_EQ(Mailweir::addMoreMessages(&agent, more), nullptr);
            ++steps;
        }
        return steps;
    }

    static bool sessionAlive() {
        IMAPISession* session = nullptr;
        MAPISessionManager::getSession(session);
        return session != nullptr;
    }

    void fillInbox(int count, const std::string& prefix = "m") {
        for (int i = 0; i < count; ++i) {
            inbox_->addMessage(prefix + std::to_string(i), 1000000000 + i);
        }
    }
};

// Crawl control ---------------------------------------------------------------

TEST_F(CrawlTest, MapiLivesAsLongAsItsLastUser) {
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    ASSERT_EQ(Mailweir::startSession(), nullptr);
    EXPECT_EQ(MAPIManager::sVovavAroziProxy, proxy_.get());
    ASSERT_EQ(Mailweir::deinitMAPI(), nullptr);
    EXPECT_TRUE(MAPISessionManager::isMAPIInitialized());
    EXPECT_TRUE(sessionAlive());
    // The remaining user still reaches the server through the same proxy.
    EXPECT_EQ(MAPIManager::sVovavAroziProxy, proxy_.get());
    EXPECT_EQ(proxy_->referenceCount(), 2);

    ASSERT_EQ(Mailweir::deinitMAPI(), nullptr);
    EXPECT_FALSE(MAPISessionManager::isMAPIInitialized());
    EXPECT_FALSE(sessionAlive());
    EXPECT_EQ(MAPIManager::sVovavAroziProxy, nullptr);
    EXPECT_EQ(proxy_->referenceCount(), 1);
    EXPECT_EQ(Mailweir::deinitMAPI(), nullptr); // no user: nothing happens
}

TEST_F(CrawlTest, TheLastUserEndsTheSessionBeforeMapiStops) {
    fillInbox(3);
    selectFolders({u"Mailbox/Inbox"});
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    ASSERT_EQ(Mailweir::initTroll(true), nullptr);
    EXPECT_EQ(mailbox_->adviseCount(), 1);
    ASSERT_EQ(Mailweir::deinitTroll(), nullptr);
    ASSERT_EQ(Mailweir::deinitMAPI(), nullptr);
    EXPECT_EQ(mailbox_->adviseCount(), 0); // no sink left on a destroyed store
    EXPECT_FALSE(Mailweir::hasNewMailSync());
}

TEST_F(CrawlTest, AProfileChangeRestartsMapiForAllUsers) {
    provider_->addProfile("Home");
    struct Case {
        std::u16string crawlProfile; // what TrollProfile held at initMAPI
        std::u16string newProfile;
        bool restarts;
    };
    const Case cases[] = {{u"Work", u"Work", false},
                          {u"Work", u"Home", true},
                          // The default profile is in use: compared by its name.
                          {u"", u"Work", false},
                          {u"", u"Home", true}};
    for (const Case& c : cases) {
        proxy_->setProperty(u"TrollProfile", c.crawlProfile);
        ASSERT_EQ(Mailweir::initMAPI(), nullptr);
        ASSERT_EQ(Mailweir::initMAPI(), nullptr);
        ASSERT_EQ(Mailweir::startSession(), nullptr);
        ASSERT_EQ(Mailweir::setTrollProfile(c.newProfile), nullptr);
        ASSERT_EQ(Mailweir::deinitMAPI(), nullptr);
        EXPECT_EQ(MAPISessionManager::isMAPIInitialized(), !c.restarts);
        EXPECT_EQ(Mailweir::userCount(), c.restarts ? 0 : 1);
        while (Mailweir::userCount() > 0) {
            Mailweir::deinitMAPI();
        }
    }
}

TEST_F(CrawlTest, WithoutAMailAgentTheDefaultProfileIsUsed) {
    provider_->addProfile("Home");
    proxy_->setHasAgent(false);
    proxy_->setProperty(u"TrollProfile", u"Home");
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    EXPECT_EQ(MAPISessionManager::getProfileName(), u"");
    ASSERT_EQ(Mailweir::startSession(), nullptr);
    std::u16string active;
    ASSERT_EQ(MAPISessionManager::getActiveProfile(active), nullptr);
    EXPECT_EQ(active, u"Work");
}

TEST_F(CrawlTest, AMissingFolderIsNotCrawledButKeepsItsRecord) {
    fillInbox(2);
    selectFolders({u"Mailbox/Inbox", u"Mailbox/Gone"});
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    RecordingAgent agent;
    runCrawl(false, agent);
    EXPECT_EQ(log_.count(u"Cannot find folder Gone"), 1);
    EXPECT_EQ(proxy_->mails().size(), 2u);
    MAPIManager* manager = nullptr;
    ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
    const int writes = proxy_->propertyWrites();
    ASSERT_EQ(Mailweir::updateTimestampOfFolders(manager), nullptr);
    EXPECT_EQ(proxy_->propertyWrites(), writes + 1);
    std::vector<FolderRecord> records = decodeFolderRecords(proxy_->property(u"TrollFolders"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].path, u"Mailbox/Gone");
    EXPECT_EQ(records[0].number, 2); // the row count recorded by initTroll
    vestrel::DateTime newest;
    ASSERT_EQ(fileTimeToLocalDate(fileTimeFromUnixSeconds(1000000001), newest), nullptr);
    EXPECT_EQ(records[0].date, newest);

    // Nothing changed: the records are written back all the same.
    ASSERT_EQ(Mailweir::deinitTroll(), nullptr);
    ASSERT_EQ(Mailweir::initTroll(true), nullptr);
    ASSERT_EQ(Mailweir::updateTimestampOfFolders(manager), nullptr);
    EXPECT_EQ(proxy_->propertyWrites(), writes + 2);
    EXPECT_EQ(decodeFolderRecords(proxy_->property(u"TrollFolders"))[0].date, newest);
}

TEST_F(CrawlTest, TheStoredTimeTakesNeitherAFutureTimeNorPassesAMessageNotStored) {
    struct Case {
        const char* name;
        std::int64_t failing; // the time of the message the server cannot store, or 0
        std::int64_t other;
    };
    const Case cases[] = {{"a file dated 2099", 0, 4070908800},
                          {"an older message not stored", 1700000000, 1700000100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnstoredMail::instance().clear();
        while (!inbox_->messages().empty()) {
            inbox_->removeMessage(inbox_->messages().front()->entryId());
        }
        inbox_->addMessage("Other", c.other);
        if (c.failing != 0) {
            inbox_->addMessage("Failing", c.failing);
        }
        proxy_->failAddOf(u"Failing", new vestrel::BaseError(u"orvane.standin", u"errStoreFailed"));
        selectFolders({u"Mailbox/Inbox"});
        ASSERT_EQ(Mailweir::initMAPI(), nullptr);
        RecordingAgent agent;
        vestrel::DateTime start;
        start.setToNow();
        runCrawl(false, agent);
        MAPIManager* manager = nullptr;
        ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
        ASSERT_EQ(Mailweir::updateTimestampOfFolders(manager), nullptr);
        vestrel::DateTime end;
        end.setToNow();
        const vestrel::DateTime stored =
            decodeFolderRecords(proxy_->property(u"TrollFolders"))[0].date;
        EXPECT_LT(stored, end);
        if (c.failing == 0) {
            EXPECT_FALSE(stored < secondBefore(start)) << "the present, not 2099";
        } else {
            vestrel::DateTime failing;
            ASSERT_EQ(fileTimeToLocalDate(fileTimeFromUnixSeconds(c.failing), failing), nullptr);
            EXPECT_EQ(stored, secondBefore(failing));
            EXPECT_EQ(UnstoredMail::instance().size(), 1u);
        }
        ASSERT_EQ(Mailweir::deinitTroll(), nullptr);
    }
}

TEST_F(CrawlTest, AnEmptyFolderSelectionIsAnError) {
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    vestrel::BaseError* error = Mailweir::initTroll(false);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errFolderListEmpty");
}

TEST_F(CrawlTest, CheckOutlookFollowsTheMailClient) {
    auto client = std::make_shared<RecordingMailClient>();
    setMailClient(client);
    fillInbox(1);
    selectFolders({u"Mailbox/Inbox"});
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    ASSERT_EQ(Mailweir::initTroll(true), nullptr);
    bool running = false;
    ASSERT_EQ(Mailweir::checkOutlook(running), nullptr);
    EXPECT_TRUE(running);
    EXPECT_TRUE(sessionAlive());

    client->running = false;
    ASSERT_EQ(Mailweir::checkOutlook(running), nullptr);
    EXPECT_FALSE(running);
    EXPECT_FALSE(sessionAlive());
    EXPECT_FALSE(Mailweir::hasNewMailSync());
    EXPECT_EQ(mailbox_->adviseCount(), 0);
    ASSERT_EQ(Mailweir::checkOutlook(running), nullptr);
    EXPECT_FALSE(running);
    EXPECT_EQ(log_.count(u"checkOutlook: Noticed outlook quit, Terminating session"), 1);

    client->running = true;
    ASSERT_EQ(Mailweir::checkOutlook(running), nullptr);
    EXPECT_TRUE(sessionAlive());
    EXPECT_TRUE(Mailweir::hasNewMailSync());
    EXPECT_EQ(mailbox_->adviseCount(), 1);
}

// Crawl run -----------------------------------------------------------------

TEST_F(CrawlTest, ACrawlStepBeforeInitTrollAnswersFalseWithoutMapi) {
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    RecordingAgent agent;
    bool more = true;
    ASSERT_EQ(Mailweir::addMoreMessages(&agent, more), nullptr);
    EXPECT_FALSE(more);
    EXPECT_TRUE(agent.statuses.empty());
    EXPECT_EQ(provider_->faults()->callCount("IMAPITable::QueryRows"), 0);
}

// A large mailbox shows its first progress while its folders are still
// being counted: each folder's count goes to the agent before the next
// folder is opened.
TEST_F(CrawlTest, EachFolderCountedIsShownBeforeTheNextIsCounted) {
    fillInbox(30);
    for (int i = 0; i < 12; ++i) {
        sent_->addMessage("s" + std::to_string(i), 1000000000 + i);
    }
    selectFolders({u"Mailbox/Inbox", u"Mailbox/Sent Items"});
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    struct CountingAgent : CrawlStatusReceiver {
        std::int32_t updateStatus(const CrawlStatus& status) override {
            statuses.push_back(status);
            counted.push_back(faults->callCount("IMAPITable::GetRowCount"));
            return 1;
        }
        std::shared_ptr<platform::mapi::FaultInjector> faults;
        std::vector<CrawlStatus> statuses;
        std::vector<int> counted;
    } agent;
    agent.faults = provider_->faults();
    for (bool quiet : {false, true}) {
        agent.statuses.clear();
        agent.counted.clear();
        ASSERT_EQ(Mailweir::initTroll(quiet, &agent), nullptr);
        ASSERT_EQ(Mailweir::deinitTroll(), nullptr);
        if (quiet) {
            // A catch-up shows nothing.
            EXPECT_TRUE(agent.statuses.empty());
            continue;
        }
        ASSERT_EQ(agent.statuses.size(), 2u);
        // The second folder was counted after the first count was shown.
        EXPECT_LT(agent.counted[0], agent.counted[1]);
        EXPECT_EQ(agent.statuses[0].maximum, 30);
        EXPECT_EQ(agent.statuses[1].maximum, 42);
        for (const CrawlStatus& status : agent.statuses) {
            EXPECT_EQ(status.task, u"troll");
            EXPECT_EQ(status.current, 0);
            EXPECT_EQ(status.itemLabel, u"");
            // Nothing is estimated before a folder is sampled.
            EXPECT_EQ(status.timeRemainingSeconds, -1);
        }
        // The sampled messages then leave the total, as before.
        EXPECT_EQ(Mailweir::initialStatus().maximum, 37);
    }
}

TEST_F(CrawlTest, ACrawlIsASequenceOfBatchesWithStatus) {
    fillInbox(230);
    for (int i = 0; i < 40; ++i) {
        sent_->addMessage("s" + std::to_string(i), 1000000000 + i);
    }
    selectFolders({u"Mailbox/Inbox", u"Mailbox/Sent Items"});
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    RecordingAgent agent;
    ASSERT_EQ(Mailweir::initTroll(false), nullptr);
    // Sampling crawled five of the first folder already; the other was
    // counted alone.
    EXPECT_EQ(proxy_->mails().size(), 5u);
    CrawlStatus first = Mailweir::initialStatus();
    EXPECT_EQ(first.maximum, 265);
    EXPECT_EQ(first.current, 0);
    std::vector<std::size_t> sizes;
    bool more = true;
    while (more) {
        ASSERT_EQ(Mailweir::addMoreMessages(&agent, more), nullptr);
        sizes.push_back(proxy_->mails().size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{105, 205, 230, 270}));
    // Per step: the folder being examined, then the step's summary.
    ASSERT_EQ(agent.statuses.size(), 8u);
    EXPECT_EQ(agent.statuses[0].itemLabel, u"Examining Folder: ");
    EXPECT_EQ(agent.statuses[0].itemName, u"Inbox");
    EXPECT_EQ(agent.statuses[0].timeRemainingSeconds, -1);
    EXPECT_EQ(agent.statuses[6].itemName, u"Sent Items");
    EXPECT_EQ(agent.statuses[1].current, 100);
    // At the last folder the total is corrected, so the end reaches it.
    EXPECT_EQ(agent.statuses[7].current, agent.statuses[7].maximum);
    EXPECT_EQ(agent.statuses[7].maximum, 265);

    ASSERT_EQ(Mailweir::deinitTroll(), nullptr);
    EXPECT_EQ(log_.countStarting(u"Sender and Recipient statistics..."), 1);
    EXPECT_EQ(log_.countStarting(u"PersonCache statistics..."), 1);
    EXPECT_EQ(proxy_->stringCacheClears, 1);
    EXPECT_EQ(PersonCache::current(), nullptr);
    // A step after the crawl ended does nothing.
    ASSERT_EQ(Mailweir::addMoreMessages(&agent, more), nullptr);
    EXPECT_FALSE(more);
}

TEST_F(CrawlTest, SenderAndRecipientStatisticsCountEveryMessageOnce) {
    for (int i = 0; i < 12; ++i) {
        MemoryMessage& message = inbox_->addMessage("m" + std::to_string(i), 1000000000 + i);
        message.setSender("Ann", "SMTP", "ann@example.org");
        message.addRecipient("Bob", "SMTP", "bob@example.org");
        message.addRecipient("Cy", "FAX", "1", Bytes{0x07});
    }
    selectFolders({u"Mailbox/Inbox"});
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    RecordingAgent agent;
    runCrawl(false, agent);
    log_.clear();
    ASSERT_EQ(Mailweir::deinitTroll(), nullptr);
    // The five sampled messages count in the folder's pass, not the crawl's.
    EXPECT_EQ(log_.count(u"Sender and Recipient statistics...\n   email address senders: 7\n"
                         u"   MAPI ID senders: 0\n   total senders: 7\n   email address "
                         u"recipients: 7\n   MAPI ID recipients: 7\n   total recipients: 14\n"
                         u"   total email address people: 14\n   total MAPI ID people: 7\n"
                         u"   total people: 21"),
              1);
}

TEST_F(CrawlTest, TheEstimateIsLoggedInMinutesAndSeconds) {
    struct Case {
        std::uint32_t tickStep; // every clock reading moves on this much
        std::u16string line;
    };
    // 55 messages: five sampled, fifty left, so the estimate is 10 steps.
    for (const Case& c :
         {Case{12500, u"2 minutes 5 seconds"}, Case{5999, u"0 minutes 59 seconds"}}) {
        SetUp();
        fillInbox(55);
        selectFolders({u"Mailbox/Inbox"});
        std::uint32_t now = 0;
        setTickCountSource([&now, &c] { return now += c.tickStep; });
        ASSERT_EQ(Mailweir::initMAPI(), nullptr);
        ASSERT_EQ(Mailweir::initTroll(false), nullptr);
        EXPECT_EQ(log_.count(u"\n\nDone sampling email folders, estimated time to completion: " +
                             c.line + u"\n"),
                  1);
        TearDown();
    }
}

TEST_F(CrawlTest, TheTimeWindowSpreadsFractionsAndKeepsAHundredSamples) {
    CrawlTimeWindow window;
    window.addBatch(100, 1050);
    ASSERT_EQ(window.size(), 25u);
    for (std::size_t k = 0; k < window.size(); ++k) {
        EXPECT_EQ(window.samples()[k], k % 2 == 1 ? 11u : 10u);
    }
    EXPECT_DOUBLE_EQ(window.average(), 262.0 / 25);
    window.addBatch(3, 30);
    EXPECT_EQ(window.size(), 28u);
    for (int i = 0; i < 10; ++i) {
        window.addBatch(100, 2000);
    }
    EXPECT_EQ(window.size(), 100u);
    EXPECT_DOUBLE_EQ(window.average(), 20.0);
}

// However fast the messages come, the window's average is the batch's time
// a message, to within one sample's millisecond spread over the samples.
TEST_F(CrawlTest, TheTimeWindowAveragesWhatABatchTookAMessage) {
    struct Case {
        std::int64_t messages;
        std::uint32_t elapsedMs;
    };
    for (const Case& c : std::vector<Case>{
             {100, 25}, {100, 130}, {100, 99}, {7, 2}, {100, 0}, {1, 3}, {100, 100000}}) {
        CrawlTimeWindow window;
        window.addBatch(c.messages, c.elapsedMs);
        const double samples = static_cast<double>(window.size());
        EXPECT_NEAR(window.average(),
                    static_cast<double>(c.elapsedMs) / static_cast<double>(c.messages),
                    1.0 / samples)
            << c.messages << " messages in " << c.elapsedMs << " ms";
    }
}

TEST_F(CrawlTest, AQuietCrawlSendsNoStatusAndKeepsNoStatistics) {
    fillInbox(150);
    selectFolders({u"Mailbox/Inbox"});
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    RecordingAgent agent;
    runCrawl(true, agent);
    EXPECT_EQ(proxy_->mails().size(), 150u);
    EXPECT_TRUE(agent.statuses.empty());
    ASSERT_EQ(Mailweir::deinitTroll(), nullptr);
    EXPECT_EQ(log_.countStarting(u"Sender and Recipient statistics"), 0);
    EXPECT_EQ(log_.countStarting(u"PersonCache statistics"), 0);
    EXPECT_EQ(log_.countStarting(u"\n\nBegin sampling"), 0);
}

TEST_F(CrawlTest, AnAgentThatCancelsEndsTheCrawlAtItsMaximum) {
    fillInbox(300);
    selectFolders({u"Mailbox/Inbox"});
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    RecordingAgent agent;
    agent.cancelAt = 1; // before the first batch
    ASSERT_EQ(Mailweir::initTroll(false), nullptr);
    bool more = true;
    ASSERT_EQ(Mailweir::addMoreMessages(&agent, more), nullptr);
    EXPECT_FALSE(more);
    EXPECT_EQ(proxy_->mails().size(), 5u); // only the sampled ones
    ASSERT_EQ(agent.statuses.size(), 2u);
    EXPECT_EQ(agent.statuses[1].current, agent.statuses[1].maximum);
}

TEST_F(CrawlTest, AFolderWhoseBatchKeepsFailingIsLeftForTheNext) {
    fillInbox(20);
    for (int i = 0; i < 3; ++i) {
        sent_->addMessage("s" + std::to_string(i), 1000000000 + i);
    }
    selectFolders({u"Mailbox/Inbox", u"Mailbox/Sent Items"});
    // The Inbox's table reads its sample, then fails every time.
    FaultRule rule;
    rule.call = "IMAPITable::QueryRows";
    rule.code = MAPI_E_NETWORK_ERROR;
    rule.object = "contents:Inbox";
    rule.skip = 1;
    provider_->faults()->add(rule);
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    RecordingAgent agent;
    const int steps = runCrawl(false, agent);
    EXPECT_LE(steps, 3);
    std::vector<std::u16string> subjects = proxy_->subjects();
    EXPECT_EQ(subjects.size(), 8u); // five sampled from the Inbox, all of Sent Items
    EXPECT_EQ(std::count(subjects.begin(), subjects.end(), u"s0"), 1);
}

// A folder that vanishes once the crawl has chosen it is not gathered: the crawl goes on with
// the others but does not count as complete, and the folder keeps its old time stamp, so the
// next crawl gathers it whole.
class VanishedFolderTest
    : public CrawlTest,
      public ::testing::WithParamInterface<std::tuple<const char*, const char*, int>> {};

TEST_P(VanishedFolderTest, LeavesTheCrawlIncompleteAndIsGatheredNextTime) {
    const auto [call, object, skip] = GetParam();
    fillInbox(20);
    sent_->addMessage("s0", 1000000000);
    selectFolders({u"Mailbox/Inbox", u"Mailbox/Sent Items"});
    const std::vector<FolderRecord> before = decodeFolderRecords(proxy_->property(u"TrollFolders"));
    FaultRule rule;
    rule.call = call;
    rule.code = MAPI_E_NOT_FOUND;
    rule.object = object;
    rule.skip = skip;
    provider_->faults()->add(rule);
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    RecordingAgent agent;
    runCrawl(false, agent);
    MAPIManager* manager = nullptr;
    ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
    vestrel::BaseError* incomplete = Mailweir::updateTimestampOfFolders(manager);
    ASSERT_NE(incomplete, nullptr);
    EXPECT_EQ(incomplete->getId(), u"errFoldersNotGathered");
    EXPECT_EQ(incomplete->getDefaultText(),
              u"Not gathered: Mailbox/Inbox. The next gathering tries again.");
    std::vector<FolderRecord> records = decodeFolderRecords(proxy_->property(u"TrollFolders"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].date, before[0].date); // the Inbox's stamp stays
    EXPECT_NE(records[1].date, before[1].date);
    ASSERT_EQ(Mailweir::deinitTroll(), nullptr);

    // The folder is back: the next crawl gathers all of it and is complete.
    provider_->faults()->clear();
    const std::size_t first = proxy_->mails().size();
    runCrawl(false, agent);
    EXPECT_EQ(Mailweir::updateTimestampOfFolders(manager), nullptr);
    std::set<std::u16string> gathered;
    for (std::size_t i = first; i < proxy_->mails().size(); ++i) {
        gathered.insert(proxy_->mails()[i].get("Name"));
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(gathered.contains(u"m" + vestrel::wideFromInt64(i))) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VanishedFolderTest,
                         ::testing::Values(
                             // gone before its contents open
                             std::make_tuple("IMAPIContainer::GetContentsTable", "Inbox", 0),
                             // gone between batches (its first rows were read as the sample)
                             std::make_tuple("IMAPITable::QueryRows", "contents:Inbox", 1)));

} // namespace
} // namespace orvane::testing
