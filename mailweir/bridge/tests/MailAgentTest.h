#pragma once

// The mail agent's natives as the VM calls them, over a mail system the test
// builds: a "Work" profile whose mailbox has an Inbox (the receive folder) and
// an Archive, a server interface that records the crawled mail and serves the
// agent's properties, a mail client the test controls, and a Java agent
// object that keeps the statuses it is sent. Log lines go to the Java
// logging double.

#include "BridgeTest.h"
#include "orvane/bridge/JCategory.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/server/FolderRecord.h"
#include "support/CrawlerUse.h"
#include "support/RecordingMailClient.h"
#include "vestrel/NounUrl.h"

#include <orvane/platform/mapi/memory/MemoryProvider.h>

extern "C" {
void Java_com_vestrel_outlook_OutlookAgent_initMAPI(JNIEnv*, jobject);
void Java_com_vestrel_outlook_OutlookAgent_deinitMAPI(JNIEnv*, jobject);
void Java_com_vestrel_outlook_OutlookAgent_deinitSession(JNIEnv*, jobject);
void Java_com_vestrel_outlook_OutlookAgent_initTroll(JNIEnv*, jobject, jboolean);
void Java_com_vestrel_outlook_OutlookAgent_deinitTroll(JNIEnv*, jobject);
jboolean Java_com_vestrel_outlook_OutlookAgent_addMoreMessages(JNIEnv*, jobject);
void Java_com_vestrel_outlook_OutlookAgent_updateTimestampOfFolders(JNIEnv*, jobject);
jboolean Java_com_vestrel_outlook_OutlookAgent_checkOutlook(JNIEnv*, jobject, jboolean);
void Java_com_vestrel_outlook_OutlookAgent_openMailMessage(JNIEnv*, jobject, jstring);
void Java_com_vestrel_outlook_OutlookAgent_openContact(JNIEnv*, jobject, jstring, jstring);
void Java_com_vestrel_outlook_OutlookAgent_openFile(JNIEnv*, jobject, jstring);
jobjectArray Java_com_vestrel_outlook_OutlookAgent_syncMail(JNIEnv*, jobject, jobjectArray);
}

namespace orvane {

class MailAgentTest : public BridgeTest {
protected:
    using MemoryFolder = platform::mapi::memory::MemoryFolder;

    void SetUp() override {
        BridgeTest::SetUp();
        provider = std::make_shared<platform::mapi::memory::MemoryProvider>();
        mailbox = &provider->addProfile("Work", true).addStore("Mailbox");
        inbox = &mailbox->topOfStore().addFolder("Inbox");
        mailbox->setReceiveFolder(*inbox);
        archive = &mailbox->topOfStore().addFolder("Archive");
        platform::mapi::installProvider(provider);
        testing::serveProxy(*proxy);
        setMailClient(client);
        installJavaLogSink();
        clearLog();
        agent = newObject("com/vestrel/testing/StatusAgent");
    }
    void TearDown() override {
        testing::endCrawlerUse();
        MAPIManager::releaseInstance();
        MAPISessionManager::uninitialize();
        setMailClient(nullptr);
        setLogSink({});
        platform::mapi::installProvider(nullptr);
        agent.reset();
        BridgeTest::TearDown();
    }

    void chooseFolders(const std::vector<std::u16string>& paths) {
        testing::chooseFolders(*proxy, paths);
    }

    void fill(MemoryFolder& folder, int count) {
        for (int i = 0; i < count; ++i) {
            folder.addMessage("m" + std::to_string(i), 1700000000 + i);
        }
    }

    static std::u16string urlOf(const platform::mapi::Bytes& entryId) {
        return vestrel::makeMessageUrl(
            entryIdToHex(static_cast<platform::mapi::ULONG>(entryId.size()), entryId.data()));
    }

    // The package and id of the one exception the last native threw; empty
    // when it threw none.
    std::u16string thrown() {
        auto exception = takeException();
        if (!exception) {
            return {};
        }
        EXPECT_FALSE(env()->ExceptionCheck()) << "a second exception";
        const std::string type = className(exception.get());
        if (type != "com.vestrel.OrvaneException") {
            return u"java " + std::u16string(type.begin(), type.end());
        }
        return stringOf(exception.get(), "getPackage") + u" " + stringOf(exception.get(), "getID");
    }

    int statusCount(jobject receiver) { return callInt(receiver, "statusCount", "()I"); }

    jnitesting::LocalRef<jobject> statusAt(jobject receiver, int index) {
        jmethodID at = methodOf(receiver, "statusAt", "(I)Lcom/vestrel/agent/Status;");
        jnitesting::LocalRef<jobject> status(env(), env()->CallObjectMethod(receiver, at, index));
        failedCall("statusAt");
        return status;
    }

    std::shared_ptr<platform::mapi::memory::MemoryProvider> provider;
    platform::mapi::memory::MemoryStore* mailbox = nullptr;
    MemoryFolder* inbox = nullptr;
    MemoryFolder* archive = nullptr;
    vestrel::Ref<testing::RecordingProxy> proxy =
        vestrel::Ref<testing::RecordingProxy>::adopt(new testing::RecordingProxy);
    std::shared_ptr<testing::RecordingMailClient> client =
        std::make_shared<testing::RecordingMailClient>();
    jnitesting::LocalRef<jobject> agent;
};

} // namespace orvane
