#include "BridgeTest.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/server/FolderRecord.h"
#include "vestrel/NounUrl.h"
#include "vestrel/NumberText.h"

#include <functional>
#include <orvane/platform/mapi/memory/MemoryProvider.h>

extern "C" {
jstring Java_com_vestrel_outlook_OutlookAgent_getPropertyFromAgent(JNIEnv*, jobject, jstring);
jint Java_com_vestrel_outlook_OutlookAgent_threadIdle(JNIEnv*, jobject);
jstring Java_com_vestrel_outlook_OutlookAgent_getMessageText(JNIEnv*, jobject, jstring);
jboolean Java_com_vestrel_outlook_OutlookAgent_isMessageValid(JNIEnv*, jobject, jstring);
jstring Java_com_vestrel_outlook_OutlookAgent_getValidMessageText(JNIEnv*, jobject, jstring);
jboolean Java_com_vestrel_outlook_OutlookAgent_isMessageRead(JNIEnv*, jobject, jstring);
jboolean Java_com_vestrel_outlook_OutlookAgent_isAttachmentValid(JNIEnv*, jobject, jstring);
jint Java_com_vestrel_outlook_OutlookAgent_getContainerItemCount(JNIEnv*, jobject, jstring);
jobjectArray Java_com_vestrel_outlook_OutlookAgent_getContainerItems(JNIEnv*, jobject, jstring);
}

namespace orvane {
namespace {

using jnitesting::LocalRef;
using platform::mapi::memory::MemoryProvider;

// The natives are called as the VM calls them, on the test's mail store.
class MailweirNativesTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        provider = std::make_shared<MemoryProvider>();
        provider->addProfile("Home");
        provider->addProfile("Work", true);
        platform::mapi::installProvider(provider);
    }
    void TearDown() override {
        MAPISessionManager::uninitialize();
        platform::mapi::installProvider(nullptr);
        BridgeTest::TearDown();
    }

    // The answer, or the package and id of the one exception it threw.
    std::u16string property(const std::u16string& name) {
        auto argument = javaString(name);
        LocalRef<jstring> answer(env(), Java_com_vestrel_outlook_OutlookAgent_getPropertyFromAgent(
                                            env(), nullptr, argument.get()));
        auto thrown = takeException();
        if (thrown) {
            EXPECT_FALSE(answer) << "an answer beside the exception";
            EXPECT_FALSE(env()->ExceptionCheck()) << "a second exception";
            return u"thrown " + stringOf(thrown.get(), "getPackage") + u" " +
                   stringOf(thrown.get(), "getID");
        }
        return text(answer.get());
    }

    std::shared_ptr<MemoryProvider> provider;
};

// A logged-on mailbox: Inbox (crawled) with a read message that has a body,
// an unread one without, and a report; Archive (not crawled) with one.
class MailboxNativesTest : public MailweirNativesTest {
protected:
    void SetUp() override {
        MailweirNativesTest::SetUp();
        mail = &provider->addProfile("Mail");
        auto& store = mail->addStore("Mailbox");
        auto& top = store.topOfStore();
        inbox = &top.addFolder("Inbox");
        store.setReceiveFolder(*inbox);
        archive = &top.addFolder("Archive");
        auto& read = inbox->addMessage("Read", 1700000000);
        read.props()
            .set(platform::mapi::PR_BODY_A, std::string("Hello there"))
            .set(platform::mapi::PR_MESSAGE_FLAGS, platform::mapi::LONG{1});
        read.addAttachment("notes.txt", "some notes");
        readUrl = urlOf(read.entryId());
        unreadUrl = urlOf(inbox->addMessage("Unread", 1700000100).entryId());
        inbox->addMessage("Undeliverable", 1700000200)
            .props()
            .set(platform::mapi::PR_MESSAGE_CLASS_A, std::string("REPORT.IPM.Note.NDR"));
        inbox->addMessage("Receipt", 1700000300)
            .props()
            .set(platform::mapi::PR_MESSAGE_CLASS_A, std::string("IPC.Receipt"));
        archivedUrl = urlOf(archive->addMessage("Old", 1600000000).entryId());
        gone = inbox->addMessage("Gone", 1700000400).entryId();
        goneUrl = urlOf(gone);

        ASSERT_EQ(MAPISessionManager::initialize(u"Mail"), nullptr);
        ASSERT_EQ(MAPISessionManager::logon(), nullptr);
        ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
        folder(*inbox)->crawlFlag = true;
        inbox->removeMessage(gone);
    }
    void TearDown() override {
        MAPIManager::releaseInstance();
        MailweirNativesTest::TearDown();
    }

    static std::u16string urlOf(const platform::mapi::Bytes& entryId) {
        return vestrel::makeMessageUrl(
            entryIdToHex(static_cast<platform::mapi::ULONG>(entryId.size()), entryId.data()));
    }
    MAPIFolder* folder(platform::mapi::memory::MemoryFolder& memory) {
        auto id = memory.entryId();
        return manager->findFolderByEntryId(static_cast<platform::mapi::ULONG>(id.size()),
                                            id.data());
    }

    // What a native call came to: its answer as text, or the one exception.
    template <typename Call> std::u16string outcome(Call&& call) {
        std::u16string answer = call();
        if (auto thrown = takeException()) {
            EXPECT_FALSE(env()->ExceptionCheck()) << "a second exception";
            return u"thrown " + stringOf(thrown.get(), "getID");
        }
        return answer;
    }
    std::u16string flag(jboolean value) { return value == JNI_TRUE ? u"true" : u"false"; }

    platform::mapi::memory::MemoryProfile* mail = nullptr;
    platform::mapi::memory::MemoryFolder* inbox = nullptr;
    platform::mapi::memory::MemoryFolder* archive = nullptr;
    platform::mapi::Bytes gone;
    std::u16string readUrl, unreadUrl, archivedUrl, goneUrl;
    MAPIManager* manager = nullptr;
};

TEST_F(MailboxNativesTest, MessageQuestionsByUrl) {
    using Native = jboolean (*)(JNIEnv*, jobject, jstring);
    struct Row {
        const char* what;
        Native native;
        std::u16string url;
        std::u16string expected;
    };
    auto* isRead = &Java_com_vestrel_outlook_OutlookAgent_isMessageRead;
    auto* isValid = &Java_com_vestrel_outlook_OutlookAgent_isMessageValid;
    auto* attachmentValid = &Java_com_vestrel_outlook_OutlookAgent_isAttachmentValid;
    auto attachmentOf = [](const std::u16string& url, const char16_t* part) {
        return u"outlook_file:/" + url.substr(9) + u"?" + part;
    };
    const Row rows[] = {
        {"read", isRead, readUrl, u"true"},
        {"unread", isRead, unreadUrl, u"false"},
        {"read: another scheme", isRead, u"smtp:ann%40example.org", u"false"},
        {"read: a deleted message", isRead, goneUrl, u"thrown errBadMessage"},
        {"read: odd hex digits", isRead, u"outlook:/ABC", u"false"},
        {"valid: in a crawled folder", isValid, readUrl, u"true"},
        {"valid: in a folder not crawled", isValid, archivedUrl, u"false"},
        {"valid: a deleted message", isValid, goneUrl, u"false"},
        {"valid: another scheme", isValid, u"file:/tmp/x", u"false"},
        {"attachment: any part of an openable message", attachmentValid,
         attachmentOf(readUrl, u"no%20such%20part"), u"true"},
        {"attachment: a deleted message", attachmentValid, attachmentOf(goneUrl, u"a"), u"false"},
        {"attachment: a message URL", attachmentValid, readUrl, u"false"},
    };
    for (const auto& row : rows) {
        auto url = javaString(row.url);
        EXPECT_EQ(outcome([&] { return flag(row.native(env(), nullptr, url.get())); }),
                  row.expected)
            << row.what;
    }
}

TEST_F(MailboxNativesTest, AReadFailureNamesItsObject) {
    auto url = javaString(goneUrl);
    Java_com_vestrel_outlook_OutlookAgent_isMessageRead(env(), nullptr, url.get());
    auto thrown = takeException();
    ASSERT_TRUE(thrown);
    auto params = callObject(thrown.get(), "getParamList", "()Ljava/util/Hashtable;");
    jmethodID get = methodOf(params.get(), "get", "(Ljava/lang/Object;)Ljava/lang/Object;");
    auto key = javaString(std::string("MapiObjectName"));
    LocalRef<jobject> name(env(), env()->CallObjectMethod(params.get(), get, key.get()));
    ASSERT_FALSE(failedCall("Hashtable.get"));
    EXPECT_EQ(text(static_cast<jstring>(name.get())), u"IsMessageRead");
}

TEST_F(MailboxNativesTest, MessageTexts) {
    const std::pair<std::u16string, std::u16string> rows[] = {
        {readUrl, u"Hello there"},
        {unreadUrl, u"<No Body>"},
        {u"smtp:ann%40example.org", u"(null)"},
    };
    for (const auto& [url, expected] : rows) {
        auto argument = javaString(url);
        EXPECT_EQ(outcome([&] {
                      LocalRef<jstring> answer(env(),
                                               Java_com_vestrel_outlook_OutlookAgent_getMessageText(
                                                   env(), nullptr, argument.get()));
                      return answer ? text(answer.get()) : std::u16string(u"(null)");
                  }),
                  expected);
    }
    auto deleted = javaString(goneUrl);
    LocalRef<jstring> none(
        env(), Java_com_vestrel_outlook_OutlookAgent_getMessageText(env(), nullptr, deleted.get()));
    EXPECT_FALSE(none);
    EXPECT_TRUE(takeException()) << "a deleted message's open failure";
}

// One call answers what asking isMessageValid and then getMessageText did.
TEST_F(MailboxNativesTest, AValidMessagesTextComesInOneCall) {
    const auto textOf = [&](auto native, const std::u16string& url) {
        auto argument = javaString(url);
        return outcome([&] {
            LocalRef<jstring> answer(env(), native(env(), nullptr, argument.get()));
            return answer ? text(answer.get()) : std::u16string(u"(null)");
        });
    };
    const std::pair<const char*, std::u16string> rows[] = {
        {"with a body", readUrl},
        {"without a body", unreadUrl},
        {"in a folder not crawled", archivedUrl},
        {"deleted", goneUrl},
        {"another scheme", u"file:/tmp/x"},
    };
    for (const auto& [what, url] : rows) {
        auto argument = javaString(url);
        const std::u16string valid = outcome([&] {
            return flag(Java_com_vestrel_outlook_OutlookAgent_isMessageValid(env(), nullptr,
                                                                             argument.get()));
        });
        const std::u16string expected =
            valid == u"true" ? textOf(&Java_com_vestrel_outlook_OutlookAgent_getMessageText, url)
                             : u"(null)";
        EXPECT_EQ(textOf(&Java_com_vestrel_outlook_OutlookAgent_getValidMessageText, url), expected)
            << what;
    }
    EXPECT_EQ(textOf(&Java_com_vestrel_outlook_OutlookAgent_getValidMessageText, readUrl),
              u"Hello there");

    MAPIManager::releaseInstance();
    MAPISessionManager::uninitialize();
    EXPECT_EQ(textOf(&Java_com_vestrel_outlook_OutlookAgent_getValidMessageText, readUrl),
              u"thrown errCannotOpenMessage");
}

TEST_F(MailboxNativesTest, WithoutASessionValidityCannotBeTold) {
    MAPIManager::releaseInstance();
    MAPISessionManager::uninitialize();
    auto url = javaString(readUrl);
    EXPECT_EQ(outcome([&] {
                  return flag(Java_com_vestrel_outlook_OutlookAgent_isMessageValid(env(), nullptr,
                                                                                   url.get()));
              }),
              u"thrown errCannotOpenMessage");
    EXPECT_EQ(outcome([&] {
                  return flag(Java_com_vestrel_outlook_OutlookAgent_isAttachmentValid(
                      env(), nullptr, javaString(u"outlook_file:/00?a").get()));
              }),
              u"false");
}

TEST_F(MailboxNativesTest, FolderContentsCountMailClassesInBatches) {
    auto& big = archive->addFolder("Big");
    for (int i = 0; i < 250; ++i) {
        big.addMessage("Bulk " + std::to_string(i), 1600000000 + i);
    }
    MAPIManager::releaseInstance();
    ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
    auto count = [&](const std::u16string& url) {
        auto argument = javaString(url);
        return outcome([&] {
            return vestrel::wideFromInt64(
                Java_com_vestrel_outlook_OutlookAgent_getContainerItemCount(env(), nullptr,
                                                                            argument.get()));
        });
    };
    // The report counts, the receipt does not; a folder not chosen for the
    // crawl counts all the same.
    EXPECT_EQ(count(urlOf(inbox->entryId())), u"3");
    EXPECT_EQ(count(urlOf(archive->entryId())), u"1");
    EXPECT_EQ(count(u"smtp:ann%40example.org"), u"thrown errBadMessageStoreEntry");
    EXPECT_EQ(count(u"outlook:/00FF"), u"thrown errBadRootFolderEntryID");

    auto bigUrl = javaString(urlOf(big.entryId()));
    LocalRef<jobjectArray> items(env(), Java_com_vestrel_outlook_OutlookAgent_getContainerItems(
                                            env(), nullptr, bigUrl.get()));
    ASSERT_FALSE(failedCall("getContainerItems"));
    ASSERT_TRUE(items);
    ASSERT_EQ(env()->GetArrayLength(items.get()), 250);
    int messageUrls = 0;
    for (jsize i = 0; i < 250; ++i) {
        LocalRef<jstring> element(
            env(), static_cast<jstring>(env()->GetObjectArrayElement(items.get(), i)));
        messageUrls += text(element.get()).starts_with(u"outlook:/") ? 1 : 0;
    }
    EXPECT_EQ(messageUrls, 250);
    auto other = javaString(std::string("smtp:x"));
    EXPECT_EQ(Java_com_vestrel_outlook_OutlookAgent_getContainerItems(env(), nullptr, other.get()),
              nullptr);
    EXPECT_FALSE(takeException());
}

TEST_F(MailboxNativesTest, FoldersOfNothingAreTheTopsOfTheOpenStores) {
    mail->addStore("Shared");
    MAPIManager::releaseInstance();
    ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
    std::vector<std::u16string> names;
    for (const FolderRecord& record : decodeFolderRecords(property(u"FoldersOf:"))) {
        names.push_back(record.name);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Mailbox", u"Shared"}));
}

TEST_F(MailweirNativesTest, PropertiesFromTheMailStore) {
    ASSERT_EQ(MAPISessionManager::initialize(u""), nullptr);
    ASSERT_EQ(MAPISessionManager::logon(), nullptr);
    const std::pair<std::u16string, std::u16string> rows[] = {
        {u"Profiles", u"Home;Work"},
        {u"DefaultProfile", u"Work"},
        {u"ActiveProfile", u"Work"},
        // Names are compared exactly.
        {u"profiles", u"thrown vestrel.com.orvane.OutlookAgent errJNIunknownProperty"},
        {u"", u"thrown vestrel.com.orvane.OutlookAgent errJNIunknownProperty"},
    };
    for (const auto& [name, expected] : rows) {
        EXPECT_EQ(property(name), expected) << std::string(name.begin(), name.end());
    }
}

TEST_F(MailweirNativesTest, AFailingLookupIsOneExceptionAndNoAnswer) {
    // Without a session there are no stores to list folders of.
    std::u16string answer = property(u"FoldersOf:");
    EXPECT_EQ(answer.rfind(u"thrown vestrel.com.orvane.OutlookAgent ", 0), 0u)
        << std::string(answer.begin(), answer.end());
}

TEST_F(MailweirNativesTest, NoMessageForTheDesktopWindowIsEverQueued) {
    EXPECT_EQ(Java_com_vestrel_outlook_OutlookAgent_threadIdle(env(), nullptr), 0);
}

} // namespace
} // namespace orvane
