// The whole mail path: startup starts the data server, whose e-mail agent
// loads libMailweir.so and crawls a Maildir named by the user's mail profile
// settings; the legend fetched over XML-RPC shows what the crawl related,
// and a message delivered afterwards arrives through new-mail sync.

#include "BuiltServer.h"
#include "RegistryFixture.h"
#include "ServerHome.h"
#include "TaggedProcesses.h"
#include "orvane/model/LegendData.h"
#include "orvane/model/LegendDataProcessor.h"
#include "orvane/model/Person.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "orvane/server/FolderRecord.h"
#include "vestrel/NounUrl.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/Eventually.h"
#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

using launcher::testing::builtJavaExecutable;
using launcher::testing::builtServerLibraries;
using launcher::testing::freeLoopbackPort;
using launcher::testing::RegistryFixture;
using launcher::testing::ServerHome;
using launcher::testing::TaggedProcesses;
using platform::registry::RootKey;
using vestrel::testing::TempFolder;

constexpr auto kDeadline = std::chrono::seconds(120);

using vestrel::testing::eventually;
// The conditions ask the data server, so they rest longer in between.
constexpr vestrel::testing::Rest kServerRest{std::chrono::milliseconds(200)};

std::string message(const std::string& subject, const std::string& attachment) {
    return "From: Ann Example <ann@example.org>\r\n"
           "To: Bob Example <bob@example.org>\r\n"
           "Subject: " +
           subject +
           "\r\n"
           "Date: Mon, 14 Dec 2026 09:00:00 +0000\r\n"
           "Message-ID: <" +
           subject +
           "@example.org>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/plain\r\n\r\nHello\r\n"
           "--b\r\nContent-Type: text/plain; name=\"" +
           attachment +
           "\"\r\n"
           "Content-Disposition: attachment; filename=\"" +
           attachment +
           "\"\r\n\r\nsome notes\r\n"
           "--b--\r\n";
}

// The URLs of each legend list of the first part.
class LegendUrls : public LegendDataProcessor {
public:
    vestrel::BaseError* processLegendData(bool& stop, LegendData& data) override {
        for (int list = 0; list < 3; ++list) {
            for (BaseNoun* noun : data.lists[list].nouns()) {
                urls[list].push_back(noun->getURL());
                names[list].push_back(noun->getName());
            }
        }
        stop = true;
        return nullptr;
    }
    vestrel::BaseError* processMoreLegendData(bool& stop, LegendData&) override {
        stop = true;
        return nullptr;
    }
    vestrel::BaseError* finishLegendData() override { return nullptr; }
    void legendDataDone(vestrel::BaseError*) override {}

    std::vector<std::u16string> urls[3];
    std::vector<std::u16string> names[3];
};

class MailAgentEndToEndTest : public ::testing::Test {
protected:
    MailAgentEndToEndTest() : tagged_(folder_.path().string()) {
        for (const auto& file : std::filesystem::directory_iterator(builtServerLibraries())) {
            home_.addToLib(file.path());
        }
        const auto java = builtJavaExecutable();
        registry_.install(RootKey::currentUser,
                          {{u"17", java.parent_path().parent_path().u16string()}});
        environment_ = registry_.environment();
        std::filesystem::create_directories(runtime());
        std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
        environment_.emplace_back("ORVANE_RUNTIME_DIR", runtime().string());
        environment_.emplace_back("ORVANE_STANDIN_PORT", std::to_string(port_));
        environment_.emplace_back(TaggedProcesses::variable, tagged_.tag());

        for (const char* sub : {"cur", "new", "tmp"}) {
            std::filesystem::create_directories(maildir() / sub);
        }
        deliver("cur", "1765702800.M1P1.example:2,S", message("Plans", "notes.txt"));
        // The mail profile settings live beside the user's registry hive.
        std::filesystem::path config;
        for (const auto& [name, value] : environment_) {
            if (name == "XDG_CONFIG_HOME") {
                config = value;
            }
        }
        std::filesystem::create_directories(config / "orvane");
        std::ofstream(config / "orvane" / "mail-profiles.conf")
            << "[Mail]\ndefault = yes\nstore Mailbox = " << maildir().string() << "\n";
    }
    ~MailAgentEndToEndTest() override {
        home_.runStartup({"-stop"}, environment_);
        tagged_.waitUntilGone(kDeadline);
        tagged_.killAll();
    }

    std::filesystem::path runtime() const { return folder_.path() / "runtime"; }
    std::filesystem::path maildir() const { return folder_.path() / "Maildir"; }

    void deliver(const char* sub, const std::string& name, const std::string& text) {
        // Written aside and moved in, as a delivery agent does.
        std::ofstream(maildir() / "tmp" / name, std::ios::binary) << text;
        std::filesystem::rename(maildir() / "tmp" / name, maildir() / sub / name);
    }

    LegendUrls legendOf(BaseNoun* noun) {
        BaseNoun* active = nullptr;
        EXPECT_EQ(proxy_->setActiveNoun(noun, active), nullptr);
        LegendUrls legend;
        EXPECT_EQ(proxy_->getFullLegendData(&legend), nullptr);
        return legend;
    }

    vestrel::ReleasePool pool_;
    TempFolder folder_;
    // The test's own calls read the server's secret where the server wrote it.
    vestrel::testing::ScopedVariable runtimeVariable_{"ORVANE_RUNTIME_DIR",
                                                      (folder_.path() / "runtime").c_str()};
    RegistryFixture registry_;
    ServerHome home_;
    TaggedProcesses tagged_;
    std::uint16_t port_ = freeLoopbackPort();
    std::vector<std::pair<std::string, std::string>> environment_;
    vestrel::Ref<VovavAroziRPCProxy> proxy_ =
        vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
};

TEST_F(MailAgentEndToEndTest, CrawledAndNewMailReachTheLegend) {
    home_.runStartup({"-start"}, environment_);
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/XMLRPC/RPC";
    ASSERT_TRUE(eventually(
        [&] {
            bool alive = false;
            return proxy_->attachToInterface(url.c_str()) == nullptr &&
                   proxy_->isAlive(alive) == nullptr && alive;
        },
        kDeadline, kServerRest))
        << "the data server did not come up";

    // The folders to crawl, as the setup wizard chooses them: the store's
    // first folder (its Inbox) from the folder records the mail stores give.
    vestrel::PropertyValue tops;
    ASSERT_EQ(proxy_->getAgentProperty(u"agent:outlook", u"FoldersOf:", tops), nullptr);
    std::vector<FolderRecord> stores = decodeFolderRecords(tops.getString());
    ASSERT_FALSE(stores.empty()) << std::string(tops.getString().begin(), tops.getString().end());
    vestrel::PropertyValue children;
    ASSERT_EQ(proxy_->getAgentProperty(u"agent:outlook",
                                       u"FoldersOf:" + encodeFolderRecord(stores[0]), children),
              nullptr);
    std::vector<FolderRecord> folders = decodeFolderRecords(children.getString());
    ASSERT_FALSE(folders.empty());
    for (auto& folder : folders) {
        folder.flag = true;
    }
    vestrel::PropertyValue chosen;
    chosen.setString(encodeFolderRecords(folders));
    ASSERT_EQ(proxy_->setAgentProperty(u"agent:outlook", u"TrollFolders", chosen), nullptr);

    ASSERT_EQ(proxy_->setAgentTaskState(u"agent:outlook", u"troll", 1), nullptr);
    // The task list shows the crawl's progress; a finished crawl leaves it.
    ASSERT_TRUE(eventually(
        [&] {
            TaskStatusList statuses;
            vestrel::PropertyValue complete;
            return proxy_->getStatus(statuses) == nullptr &&
                   proxy_->getAgentProperty(u"agent:outlook", u"TrollComplete", complete) ==
                       nullptr &&
                   complete.getBool();
        },
        kDeadline, kServerRest))
        << "the crawl did not complete:\n"
        << launcher::testing::readFile(home_.serverLog());

    auto ann = vestrel::Ref<Person>::adopt(new Person);
    ann->setURL(vestrel::makeSmtpUrl(u"ann@example.org"));
    ann->setName(u"Ann Example");
    ann->setStringProperty("EmailAddress", u"ann@example.org");
    LegendUrls byAnn = legendOf(ann.get());
    ASSERT_EQ(byAnn.urls[kMessageLegend].size(), 1u) << "the crawled message sent by Ann";
    EXPECT_EQ(byAnn.names[kMessageLegend][0], u"Plans");

    BaseNoun* found = nullptr;
    auto probe = vestrel::Ref<BaseNoun>::adopt(new BaseNoun);
    probe->setURL(byAnn.urls[kMessageLegend][0]);
    ASSERT_EQ(proxy_->getFullNoun(probe.get(), found), nullptr);
    LegendUrls ofMessage = legendOf(found);
    EXPECT_NE(std::find(ofMessage.names[kPeopleLegend].begin(),
                        ofMessage.names[kPeopleLegend].end(), u"Ann Example"),
              ofMessage.names[kPeopleLegend].end());
    EXPECT_EQ(ofMessage.names[kFileLegend], std::vector<std::u16string>{u"notes.txt"});

    deliver("new", "1765706400.M2P1.example", message("Minutes", "minutes.txt"));
    EXPECT_TRUE(eventually([&] { return legendOf(ann.get()).urls[kMessageLegend].size() == 2; },
                           kDeadline, kServerRest))
        << "the new message did not arrive by new-mail sync";
}

} // namespace
} // namespace orvane
