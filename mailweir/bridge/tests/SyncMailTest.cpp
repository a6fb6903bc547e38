#include "MailAgentTest.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/Mailweir.h"

#include <optional>

namespace orvane {
namespace {

namespace mapi = platform::mapi;
using jnitesting::LocalRef;

constexpr char16_t kAgentLine[] = u" com.vestrel.outlook.OutlookAgent: ";
constexpr char16_t kRemoving[] =
    u"Mail message not found or it's in a folder which isn't being trolled, removing from db...";

// New mail brought in by URL: the Inbox is crawled, the Archive is not.
class SyncMailTest : public MailAgentTest {
protected:
    void SetUp() override {
        MailAgentTest::SetUp();
        chooseFolders({u"Mailbox/Inbox"});
        Java_com_vestrel_outlook_OutlookAgent_initMAPI(env(), agent.get());
        ASSERT_EQ(Mailweir::startSession(), nullptr);
        ASSERT_EQ(Mailweir::applyTrollFolders(), nullptr);
        ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
    }

    // The URLs syncMail answers for removal, or nothing for its null answer.
    std::optional<std::vector<std::u16string>> syncMail(const std::vector<std::u16string>& urls) {
        LocalRef<jobjectArray> input(env(), newStringArray(urls));
        LocalRef<jobjectArray> answer(
            env(), Java_com_vestrel_outlook_OutlookAgent_syncMail(env(), agent.get(), input.get()));
        EXPECT_EQ(thrown(), u"");
        if (!answer) {
            return std::nullopt;
        }
        std::vector<std::u16string> removed;
        for (jsize i = 0; i < env()->GetArrayLength(answer.get()); ++i) {
            LocalRef<jstring> element(
                env(), static_cast<jstring>(env()->GetObjectArrayElement(answer.get(), i)));
            removed.push_back(text(element.get()));
        }
        return removed;
    }

    jobjectArray newStringArray(const std::vector<std::u16string>& urls) {
        auto stringClass = findClass("java/lang/String");
        jobjectArray array =
            env()->NewObjectArray(static_cast<jsize>(urls.size()), stringClass.get(), nullptr);
        for (std::size_t i = 0; i < urls.size(); ++i) {
            auto element = javaString(urls[i]);
            env()->SetObjectArrayElement(array, static_cast<jsize>(i), element.get());
        }
        return array;
    }

    // The lines the natives wrote to the agent's category, without that prefix.
    std::vector<std::u16string> agentLines() {
        std::vector<std::u16string> lines;
        for (const std::u16string& line : logLines()) {
            if (auto at = line.find(kAgentLine); at != std::u16string::npos) {
                lines.push_back(line.substr(0, at) + u" " +
                                line.substr(at + std::char_traits<char16_t>::length(kAgentLine)));
            }
        }
        return lines;
    }

    static std::u16string idOf(const std::u16string& url) { return url.substr(9); }

    MAPIFolder* folderOf(MemoryFolder& memory) {
        auto id = memory.entryId();
        return manager->findFolderByEntryId(static_cast<mapi::ULONG>(id.size()), id.data());
    }

    MAPIManager* manager = nullptr;
};

TEST_F(SyncMailTest, EachMessageIsAddedSkippedOrAnsweredForRemoval) {
    const std::u16string plans = urlOf(inbox->addMessage("Plans").entryId());
    auto& report = inbox->addMessage("Undeliverable");
    report.props().set(mapi::PR_MESSAGE_CLASS_A, std::string("REPORT.IPM.Note.NDR"));
    const std::u16string reportUrl = urlOf(report.entryId());
    const std::u16string archived = urlOf(archive->addMessage("Old").entryId());
    const mapi::Bytes goneId = inbox->addMessage("Gone").entryId();
    inbox->removeMessage(goneId);
    const std::u16string gone = urlOf(goneId);
    const std::u16string flaky = urlOf(inbox->addMessage("Flaky").entryId());

    auto rule = [](const char* call, mapi::HRESULT code) {
        mapi::FaultRule made;
        made.call = call;
        made.code = code;
        return made;
    };
    auto openFails = [&](mapi::HRESULT code) {
        return std::vector<mapi::FaultRule>{rule("IMAPISession::OpenEntry", code),
                                            rule("IMsgStore::OpenEntry", code)};
    };
    auto readFails = [&](mapi::ULONG tag) {
        mapi::FaultRule read = rule("IMAPIProp::GetProps", mapi::MAPI_E_CALL_FAILED);
        read.object = "Flaky";
        read.propTag = tag;
        return std::vector<mapi::FaultRule>{read};
    };
    const std::u16string forNow = u"WARN Mail message skipped for now, it could not be read (";
    struct Row {
        const char* what;
        std::u16string url;
        std::vector<mapi::FaultRule> faults;
        bool answered;
        std::u16string added; // the subject the server got, if any
        std::u16string line;  // the agent's line, up to its id
    };
    const Row rows[] = {
        {"a mail message",
         plans,
         {},
         false,
         u"Plans",
         u"DEBUG Adding created mail message to database..."},
        {"a report",
         reportUrl,
         {},
         false,
         u"",
         u"WARN Mail message skipped, unsupported class type: REPORT.IPM.Note.NDR"},
        {"a deleted message", gone, {}, true, u"", u"DEBUG " + std::u16string(kRemoving)},
        {"a folder not crawled", archived, {}, true, u"", u"DEBUG " + std::u16string(kRemoving)},
        {"an invalid entry id", flaky, openFails(mapi::MAPI_E_INVALID_ENTRYID), true, u"",
         u"DEBUG " + std::u16string(kRemoving)},
        // A failure that may pass keeps the server's copy.
        {"the open fails for now", flaky, openFails(mapi::MAPI_E_NETWORK_ERROR), false, u"",
         forNow + u"-2147221227)..."},
        {"the parent cannot be read for now", flaky, readFails(mapi::PR_PARENT_ENTRYID), false, u"",
         forNow + u"-2147467259)..."},
        {"the columns cannot be read for now", flaky, readFails(mapi::PR_MESSAGE_CLASS_A), false,
         u"", forNow + u"-2147467259)..."},
    };
    for (const Row& row : rows) {
        clearLog();
        provider->faults()->clear();
        for (const mapi::FaultRule& rule : row.faults) {
            provider->faults()->add(rule);
        }
        const std::size_t before = proxy->mails().size();
        auto answer = syncMail({row.url});
        if (row.answered) {
            EXPECT_EQ(answer, std::vector<std::u16string>{row.url}) << row.what;
        } else {
            EXPECT_FALSE(answer) << row.what;
        }
        auto subjects = proxy->subjects();
        EXPECT_EQ(subjects.size(), before + (row.added.empty() ? 0 : 1)) << row.what;
        if (!row.added.empty() && !subjects.empty()) {
            EXPECT_EQ(subjects.back(), row.added) << row.what;
        }
        EXPECT_EQ(agentLines(),
                  std::vector<std::u16string>{row.line + u"\r\n   id: " + idOf(row.url)})
            << row.what;
    }

    clearLog();
    provider->faults()->clear();
    EXPECT_FALSE(syncMail({u"smtp:ann%40example.org"})) << "not a message URL";
    EXPECT_TRUE(agentLines().empty());
}

TEST_F(SyncMailTest, OnlyTheMissingMessageIsAnsweredAsTheSameString) {
    const std::u16string first = urlOf(inbox->addMessage("First").entryId());
    const mapi::Bytes goneId = inbox->addMessage("Second").entryId();
    inbox->removeMessage(goneId);
    const std::u16string third = urlOf(inbox->addMessage("Third").entryId());
    LocalRef<jobjectArray> input(env(), newStringArray({first, urlOf(goneId), third}));
    LocalRef<jobjectArray> answer(
        env(), Java_com_vestrel_outlook_OutlookAgent_syncMail(env(), agent.get(), input.get()));
    ASSERT_EQ(thrown(), u"");
    ASSERT_TRUE(answer);
    ASSERT_EQ(env()->GetArrayLength(answer.get()), 1);
    LocalRef<jobject> answered(env(), env()->GetObjectArrayElement(answer.get(), 0));
    LocalRef<jobject> second(env(), env()->GetObjectArrayElement(input.get(), 1));
    EXPECT_TRUE(env()->IsSameObject(answered.get(), second.get()));
    EXPECT_EQ(proxy->subjects(), (std::vector<std::u16string>{u"First", u"Third"}));
}

TEST_F(SyncMailTest, TheFolderKeepsTheEarliestCreationTimeOfTheCall) {
    constexpr std::int64_t kNine = 1797238800; // 09:00
    constexpr std::int64_t kTen = kNine + 3600;
    const std::u16string ten = urlOf(inbox->addMessage("Ten", kTen).entryId());
    const std::u16string nine = urlOf(inbox->addMessage("Nine", kNine).entryId());
    EXPECT_FALSE(syncMail({ten, nine}));
    vestrel::DateTime nineLocal;
    ASSERT_EQ(fileTimeToLocalDate(mapi::fileTimeFromUnixSeconds(kNine), nineLocal), nullptr);
    EXPECT_EQ(folderOf(*inbox)->newestTime, nineLocal);
    auto records = decodeFolderRecords(proxy->property(u"TrollFolders"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].date, nineLocal);
}

TEST_F(SyncMailTest, AnEmptyCallWritesTheFoldersBackUnchanged) {
    // A folder that was crawled before has a real date, which a call that
    // adds nothing must keep (its cleared time must not replace it).
    auto records = decodeFolderRecords(proxy->property(u"TrollFolders"));
    ASSERT_EQ(records.size(), 1u);
    records[0].date = vestrel::DateTime(2026, 12, 14, 9, 30, 0);
    proxy->setProperty(u"TrollFolders", encodeFolderRecords(records));
    ASSERT_EQ(Mailweir::applyTrollFolders(), nullptr);
    inbox->addMessage("Unasked", 1797238800);
    const std::u16string folders = proxy->property(u"TrollFolders");
    const int writes = proxy->propertyWrites();
    EXPECT_FALSE(syncMail({}));
    EXPECT_EQ(proxy->propertyWrites(), writes + 1);
    EXPECT_EQ(proxy->property(u"TrollFolders"), folders);
}

TEST_F(SyncMailTest, WithoutASessionNothingHappens) {
    const std::u16string plans = urlOf(inbox->addMessage("Plans").entryId());
    Java_com_vestrel_outlook_OutlookAgent_deinitSession(env(), agent.get());
    ASSERT_EQ(thrown(), u"");
    const int writes = proxy->propertyWrites();
    EXPECT_FALSE(syncMail({plans}));
    EXPECT_EQ(proxy->propertyWrites(), writes);
    EXPECT_TRUE(proxy->mails().empty());
}

} // namespace
} // namespace orvane
