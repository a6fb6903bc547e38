#include "orvane/server/EmailAgent.h"
#include "orvane/server/FilesystemAgent.h"
#include "orvane/server/VovavAroziProxy.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>
#include <map>

namespace orvane {
namespace {

using vestrel::BaseError;
using vestrel::PropertyValue;
using vestrel::Ref;

// A server interface that keeps agent properties in memory; the key "fail"
// (and every key while failing is set) answers with an error.
class PropertyProxy : public VovavAroziProxy {
public:
    BaseError* getAgentProperty(std::u16string_view url, std::u16string_view key,
                                PropertyValue& value) override {
        VovavAroziProxy::getAgentProperty(url, key, value);
        lastUrl = url;
        if (failing || key == u"fail") {
            return new vestrel::LocalizedError(u"test", u"failed");
        }
        auto found = properties.find(std::u16string(key));
        if (found != properties.end()) {
            value = found->second;
        }
        return nullptr;
    }
    BaseError* setAgentProperty(std::u16string_view url, std::u16string_view key,
                                const PropertyValue& value) override {
        lastUrl = url;
        properties[std::u16string(key)] = value;
        return nullptr;
    }
    BaseError* setAgentTaskState(std::u16string_view url, std::u16string_view task,
                                 std::int32_t state) override {
        lastUrl = url;
        lastTask = std::u16string(task) + u"=" + static_cast<char16_t>(u'0' + state);
        return nullptr;
    }
    void setString(const std::u16string& key, const std::u16string& text) {
        properties[key].setString(text);
    }

    std::map<std::u16string, PropertyValue> properties;
    std::u16string lastUrl;
    std::u16string lastTask;
    bool failing = false;
};

class AgentTest : public ::testing::Test {
protected:
    vestrel::ReleasePool pool;
    Ref<PropertyProxy> proxy = Ref<PropertyProxy>::adopt(new PropertyProxy);
    EmailAgent mail{proxy.get(), u"agent:outlook"};
    FilesystemAgent files{proxy.get(), u"agent:files"};
};

TEST_F(AgentTest, AHandleKeepsItsProxyAlive) {
    EXPECT_EQ(proxy->referenceCount(), 3);
    {
        EmailAgent copy = mail;
        EXPECT_EQ(proxy->referenceCount(), 4);
        EXPECT_EQ(copy.getProxy(), proxy.get());
    }
    EXPECT_EQ(proxy->referenceCount(), 3);
    PropertyProxy* raw = proxy.get();
    proxy.reset();
    // The owner let go; the handles still reach the same interface.
    EXPECT_EQ(mail.setTrollProfile(u"p"), nullptr);
    EXPECT_EQ(raw->properties[u"TrollProfile"].getString(), u"p");
}

TEST_F(AgentTest, BoolPropertiesReadFalseForOtherKindsAndKeepTheFlagOnError) {
    proxy->setString(u"TrollComplete", u"true");
    bool flag = true;
    EXPECT_EQ(mail.isTrollComplete(flag), nullptr);
    EXPECT_FALSE(flag);
    proxy->properties[u"EmailClientRunning"].setBool(true);
    EXPECT_EQ(mail.isEmailClientRunning(flag), nullptr);
    EXPECT_TRUE(flag);
    proxy->failing = true;
    flag = true;
    EXPECT_NE(mail.isActiveAgent(flag), nullptr);
    EXPECT_TRUE(flag);
    flag = false;
    EXPECT_NE(files.isTrollComplete(flag), nullptr);
    EXPECT_FALSE(flag);
}

TEST_F(AgentTest, FileAgentIsAlwaysActiveWithoutAskingTheServer) {
    proxy->failing = true;
    bool active = false;
    EXPECT_EQ(files.isActiveAgent(active), nullptr);
    EXPECT_TRUE(active);
    EXPECT_EQ(files.setActiveAgent(false), nullptr);
    EXPECT_TRUE(proxy->properties.empty());
    EXPECT_TRUE(proxy->lastUrl.empty());
}

TEST_F(AgentTest, TrollStartsTheTrollTaskOfTheAgent) {
    EXPECT_EQ(files.startTroll(), nullptr);
    EXPECT_EQ(proxy->lastUrl, u"agent:files");
    EXPECT_EQ(proxy->lastTask, u"troll=1");
    EXPECT_EQ(mail.setTrollComplete(true), nullptr);
    EXPECT_TRUE(proxy->properties[u"TrollComplete"].getBool());
    EXPECT_EQ(mail.setSetupCompleted(true), nullptr);
    EXPECT_TRUE(proxy->properties[u"SetupCompletedSuccessfully"].getBool());
    EXPECT_EQ(mail.setEmailClientRunning(), nullptr);
    EXPECT_TRUE(proxy->properties[u"EmailClientRunning"].getBool());
}

TEST_F(AgentTest, ProfilesSplitAtUnescapedSemicolons) {
    proxy->setString(u"Profiles", u"Work;Home\\;Away");
    std::vector<std::u16string> profiles{u"stale"};
    EXPECT_EQ(mail.getProfiles(profiles), nullptr);
    EXPECT_EQ(profiles, (std::vector<std::u16string>{u"Work", u"Home;Away"}));
    proxy->failing = true;
    EXPECT_NE(mail.getProfiles(profiles), nullptr);
    EXPECT_TRUE(profiles.empty());
}

TEST_F(AgentTest, TrollProfileIsLeftAsItWasOnAnError) {
    proxy->setString(u"TrollProfile", u"Orvane");
    std::u16string profile = u"before";
    EXPECT_EQ(mail.getTrollProfile(profile), nullptr);
    EXPECT_EQ(profile, u"Orvane");
    proxy->failing = true;
    profile = u"before";
    EXPECT_NE(mail.getTrollProfile(profile), nullptr);
    EXPECT_EQ(profile, u"before");
}

TEST_F(AgentTest, FolderListsStayUntouchedWhenTheAnswerIsEmpty) {
    FolderRecord kept;
    kept.name = u"kept";
    std::vector<FolderRecord> folders{kept};
    proxy->setString(u"TrollFolders", u"");
    EXPECT_EQ(mail.getTrollFolders(folders), nullptr);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(mail.getFoldersOf(nullptr, folders), nullptr);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].name, u"kept");

    FolderRecord parent;
    parent.name = u"Mailbox";
    proxy->setString(u"FoldersOf:" + encodeFolderRecord(parent), u"Inbox#M/Inbox#02#0");
    EXPECT_EQ(mail.getFoldersOf(&parent, folders), nullptr);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].name, u"Inbox");

    EXPECT_EQ(mail.setTrollFolders(folders), nullptr);
    std::vector<FolderRecord> back;
    EXPECT_EQ(mail.getTrollFolders(back), nullptr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].path, u"M/Inbox");
}

} // namespace
} // namespace orvane
