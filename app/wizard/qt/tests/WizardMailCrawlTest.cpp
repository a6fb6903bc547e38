// The setup run against a stand-in whose e-mail agent crawls the user's mail
// through the mail agent's native library: the folders come from a Maildir,
// the gathering is the real crawl, and what it gathered reaches the server.

#include "ModalHelper.h"
#include "Screenshot.h"
#include "WizardRun.h"
#include "orvane/app/qt/DMUI_CErrorDisplay.h"
#include "orvane/app/qt/DMUI_CErrorDlg.h"
#include "orvane/model/LegendData.h"
#include "orvane/model/LegendDataProcessor.h"
#include "orvane/model/Person.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "orvane/standin/StandInServer.h"
#include "orvane/wizard/qt/TWIZ_CPPageProfile.h"
#include "orvane/wizard/qt/TWIZ_CPPageTrollProgress.h"
#include "vestrel/NounUrl.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/Eventually.h"
#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace orvane::wizard {
namespace {

// The mail Ann sent: a Maildir++ store with an Inbox of kInbox messages and
// an Archive folder of three, named by the mail profile settings under the
// XDG_CONFIG_HOME the stand-in inherits.
class MailProfile {
public:
    static constexpr int kInbox = 12;
    static constexpr int kArchive = 3;

    // With work, a second profile "Work" (not the default) whose store's
    // Inbox holds kWorkInbox messages from Wendy.
    explicit MailProfile(bool work = false) {
        for (int i = 0; i < kInbox; ++i) {
            deliver(root(), i);
        }
        for (int i = 0; i < kArchive; ++i) {
            deliver(root() / ".Archive", kInbox + i);
        }
        std::filesystem::create_directories(folder_.path() / "config" / "orvane");
        std::ofstream profiles(folder_.path() / "config" / "orvane" / "mail-profiles.conf");
        profiles << "[Mail]\ndefault = yes\nstore Mailbox = " << root().string() << "\n";
        if (work) {
            for (int i = 0; i < kWorkInbox; ++i) {
                deliver(workRoot(), 100 + i, "Wendy Work <wendy@example.org>");
            }
            profiles << "[Work]\nstore Work mail = " << workRoot().string() << "\n";
        }
    }

    static constexpr int kWorkInbox = 4;

    // The one profile's store names this folder instead: mistyped, or none of mail.
    void nameStoreFolder(const std::filesystem::path& folder) const {
        std::ofstream(folder_.path() / "config" / "orvane" / "mail-profiles.conf")
            << "[Mail]\ndefault = yes\nstore Mailbox = " << folder.string() << "\n";
    }

    std::filesystem::path root() const { return folder_.path() / "Maildir"; }
    std::filesystem::path workRoot() const { return folder_.path() / "WorkMaildir"; }
    std::filesystem::path folder() const { return folder_.path(); }
    std::filesystem::path settings() const {
        return folder_.path() / "config" / "orvane" / "mail-profiles.conf";
    }

    // New mail into the store's Inbox, as a mail program delivers it:
    // written in tmp, then moved into new.
    static void deliverNew(const std::filesystem::path& root, int n,
                           const char* sender = "Ann Example <ann@example.org>") {
        const std::string name = "1765789200.M" + std::to_string(n) + "P1.example";
        {
            std::ofstream(root / "tmp" / name, std::ios::binary)
                << "From: " << sender << "\r\nSubject: New " << n
                << "\r\nDate: Tue, 15 Dec 2026 09:00:00 +0000\r\nMessage-ID: <new" << n
                << "@example.org>\r\n\r\nHello\r\n";
        }
        std::filesystem::rename(root / "tmp" / name, root / "new" / name);
    }

private:
    static void deliver(const std::filesystem::path& folder, int n,
                        const char* sender = "Ann Example <ann@example.org>") {
        for (const char* sub : {"cur", "new", "tmp"}) {
            std::filesystem::create_directories(folder / sub);
        }
        const std::string id = std::to_string(n);
        std::ofstream(folder / "cur" / ("1765702800.M" + id + "P1.example:2,S"), std::ios::binary)
            << "From: " << sender
            << "\r\n"
               "To: Bob Example <bob@example.org>\r\n"
               "Subject: Report "
            << id
            << "\r\nDate: Mon, 14 Dec 2026 09:00:00 +0000\r\n"
               "Message-ID: <report"
            << id << "@example.org>\r\n\r\nHello\r\n";
    }

    vestrel::testing::TempFolder folder_;
    vestrel::testing::ScopedVariable config_{"XDG_CONFIG_HOME",
                                             (folder_.path() / "config").c_str()};
    // The file agent gathers the desktop's recent files: none here.
    vestrel::testing::ScopedVariable data_{"XDG_DATA_HOME", (folder_.path() / "data").c_str()};
    vestrel::testing::ScopedVariable cache_{"XDG_CACHE_HOME", (folder_.path() / "cache").c_str()};
};

// A stand-in whose mail agent drives the mail agent's native library over
// the profile's mail, and the program's proxy to it.
struct MailServer {
    // With a data folder the server's store outlives it, as the user's does.
    explicit MailServer(const std::string& dataFolder = {})
        : server([&] {
              standin::StandInOptions options;
              options.mail = "mailweir";
              options.javaLibraryPath = standin::StandInServer::serverLibraryPath();
              options.dataFolder = dataFolder;
              return options;
          }()) {}

    standin::StandInServer server;
    vestrel::Ref<VovavAroziRPCProxy> proxy =
        vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);

    void connect() { ASSERT_EQ(proxy->attachToInterface(server.url().c_str()), nullptr); }
};

// How many messages the first part of a legend lists.
class MessageCount : public LegendDataProcessor {
public:
    vestrel::BaseError* processLegendData(bool& stop, LegendData& data) override {
        messages = data.lists[kMessageLegend].nouns().size();
        stop = true;
        return nullptr;
    }
    vestrel::BaseError* processMoreLegendData(bool& stop, LegendData&) override {
        stop = true;
        return nullptr;
    }
    vestrel::BaseError* finishLegendData() override { return nullptr; }
    void legendDataDone(vestrel::BaseError*) override {}

    std::size_t messages = 0;
};

TEST(WizardMailCrawlTest, SetupRunGathersThroughTheMailCrawl) {
    vestrel::ReleasePool pool;
    MailProfile mail;
    MailServer server;
    ASSERT_NO_FATAL_FAILURE(server.connect());
    auto& proxy = server.proxy;

    TWIZ_CPropertySheet sheet(nullptr, proxy.get(), true, std::chrono::hours(1));
    QTreeWidgetItem* mailbox = nullptr;
    ASSERT_NO_FATAL_FAILURE(showFoldersOfTheOneProfile(sheet, mailbox));
    QStringList names;
    QTreeWidgetItem* inbox = nullptr;
    for (int i = 0; i < mailbox->childCount(); ++i) {
        names << mailbox->child(i)->text(0);
        if (mailbox->child(i)->text(0) == QStringLiteral("Inbox")) {
            inbox = mailbox->child(i);
        }
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Archive"))) << names.join(u',').toStdString();
    ASSERT_NE(inbox, nullptr) << names.join(u',').toStdString();
    // Before any choice the crawler's own stands: the receiving folder (the
    // store has no sent folder), and nothing else.
    QAbstractButton* next = sheet.button(QWizard::NextButton);
    for (int i = 0; i < mailbox->childCount(); ++i) {
        EXPECT_EQ(mailbox->child(i)->checkState(0),
                  mailbox->child(i) == inbox ? Qt::Checked : Qt::Unchecked)
            << mailbox->child(i)->text(0).toStdString();
    }
    EXPECT_TRUE(next->isEnabled());
    // With nothing ticked there is nothing to gather, and no way on.
    inbox->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(next->isEnabled());
    inbox->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(next->isEnabled());
    sheet.next();
    sheet.next();
    ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kProgress));
    EmailAgent* agent = sheet.model().emailAgent();
    ASSERT_NE(agent, nullptr);
    std::u16string profile;
    ASSERT_EQ(agent->getTrollProfile(profile), nullptr);
    EXPECT_EQ(profile, u"Mail");

    // A short crawl is over before the page's first poll, as a small
    // mailbox is on a real first run: the crawl runs on the server's own
    // thread and writes the folders' times back when it is done.
    const vestrel::testing::Rest rest{std::chrono::milliseconds(50)};
    auto crawled = [&] {
        std::vector<FolderRecord> written;
        return agent->getTrollFolders(written) == nullptr && written.size() == 1 &&
               written[0].number == MailProfile::kInbox;
    };
    ASSERT_TRUE(vestrel::testing::eventually(crawled, std::chrono::minutes(2), rest))
        << "the crawl never wrote the Inbox's time back";

    // The mail crawl has its row all the same, with its whole count.
    TWIZ_CPPageTrollProgress& progress = *sheet.progressPage();
    // The page's rows change only when it polls; the crawl's row is looked
    // for after each poll.
    const SyncTask* crawl = nullptr;
    const auto pollPage = [&] {
        progress.poll();
        for (const SyncTask& task : sheet.model().progressPage().tasks()) {
            if (task.taskId == u"troll" && task.agentUrl == agent->getAgentUrl()) {
                crawl = &task;
            }
        }
        rest();
    };
    // The folders' times are written just before the crawl's task ends: a
    // poll between the two still sees it running.
    ASSERT_TRUE(vestrel::testing::eventually(
        [&] {
            return (crawl != nullptr && crawl->state == TaskState::kCompleted) ||
                   sheet.model().progressPage().finished();
        },
        std::chrono::minutes(1), pollPage))
        << "the page neither showed the crawl completed nor finished";
    ASSERT_NE(crawl, nullptr);
    EXPECT_EQ(crawl->taskName, u"Gathering email");
    EXPECT_EQ(crawl->state, TaskState::kCompleted);
    // The crawl's count leaves out what it read to estimate its time.
    EXPECT_GT(crawl->maxItemCount, 0);
    EXPECT_LE(crawl->maxItemCount, MailProfile::kInbox);
    EXPECT_EQ(crawl->curItemCount, crawl->maxItemCount);
    ASSERT_TRUE(
        vestrel::testing::eventually([&] { return sheet.model().progressPage().finished(); },
                                     std::chrono::minutes(1), pollPage));
    EXPECT_EQ(sheet.model().progressPage().overallPercent(), 100);
    bool complete = false;
    ASSERT_EQ(agent->isTrollComplete(complete), nullptr);
    EXPECT_TRUE(complete);

    // Every message of the Inbox reached the server, none of the Archive.
    std::vector<FolderRecord> stored;
    ASSERT_EQ(agent->getTrollFolders(stored), nullptr);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, u"Inbox");
    EXPECT_EQ(stored[0].number, MailProfile::kInbox);
    auto ann = vestrel::Ref<Person>::adopt(new Person);
    ann->setURL(vestrel::makeSmtpUrl(u"ann@example.org"));
    ann->setName(u"Ann Example");
    ann->setStringProperty("EmailAddress", u"ann@example.org");
    BaseNoun* active = nullptr;
    ASSERT_EQ(proxy->setActiveNoun(ann.get(), active), nullptr);
    MessageCount legend;
    ASSERT_EQ(proxy->getFullLegendData(&legend), nullptr);
    EXPECT_EQ(legend.messages, static_cast<std::size_t>(MailProfile::kInbox));

    sheet.next();
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet.model().result(), WizardResult::kCompleted);
}

TEST(WizardMailCrawlTest, AProfileFolderThatIsMissingOrNoMaildirIsShownByName) {
    vestrel::ReleasePool pool;
    MailProfile mail;
    const std::filesystem::path mistyped = mail.root().parent_path() / "Mial";
    const std::filesystem::path documents = mail.root().parent_path() / "Documents";
    std::filesystem::create_directories(documents / "letters");
    app::DMUI_CErrorDisplay display([] { return QApplication::activeWindow(); });
    app::DMUI_CErrorReporter reporter(display);
    vestrel::setErrorReporter(&reporter);
    const struct Uninstall {
        ~Uninstall() { vestrel::setErrorReporter(nullptr); }
    } uninstall;
    const struct {
        std::filesystem::path folder;
        const char* says;
        const char* picture;
    } cases[] = {{mistyped, " does not exist", "wizard-profile-folder-missing"},
                 {documents, " is not a Maildir", "wizard-profile-folder-not-maildir"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        mail.nameStoreFolder(c.folder);
        MailServer server;
        ASSERT_NO_FATAL_FAILURE(server.connect());
        auto& proxy = server.proxy;
        TWIZ_CPropertySheet sheet(nullptr, proxy.get(), true, std::chrono::hours(1));
        sheet.show();
        sheet.next();
        ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kFolders));
        // The error dialog the program shows, over the wizard, with its details open.
        QString message;
        QString solution;
        QString details;
        app::testing::whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<app::DMUI_CErrorDlg*>(modal);
            if (dialog == nullptr) {
                modal->close();
                return;
            }
            dialog->onDetails();
            message = dialog->messageEdit()->toPlainText();
            solution = dialog->solutionEdit()->toPlainText();
            details = dialog->detailsEdit()->toPlainText();
            app::testing::saveScreenshot(*dialog, QString::fromUtf8(c.picture));
            dialog->accept();
        });
        sheet.foldersPage()->loadFolders();
        EXPECT_EQ(message.toStdString(), "Error getting folders that should be monitored.");
        const QString named =
            QString::fromStdString("The mail store \"Mailbox\" cannot be opened: the folder " +
                                   c.folder.string() + c.says);
        // Seen at once, where the dialog offers a way out, and in the causes.
        EXPECT_TRUE(solution.startsWith(named)) << solution.toStdString();
        EXPECT_NE(details.indexOf(named), -1) << details.toStdString();
        EXPECT_EQ(sheet.model().result(), WizardResult::kFailed);
    }
}

// How many messages the person's legend lists, through the server.
std::size_t messagesOf(VovavAroziRPCProxy& proxy, const char16_t* address, const char16_t* name) {
    auto person = vestrel::Ref<Person>::adopt(new Person);
    person->setURL(vestrel::makeSmtpUrl(address));
    person->setName(name);
    BaseNoun* active = nullptr;
    EXPECT_EQ(proxy.setActiveNoun(person.get(), active), nullptr);
    MessageCount legend;
    EXPECT_EQ(proxy.getFullLegendData(&legend), nullptr);
    return legend.messages;
}

// From the folders page on to the progress page, which polls until the
// gathering finished; the sheet's e-mail agent.
void gatherFromTheFoldersPage(TWIZ_CPropertySheet& sheet, EmailAgent*& agent) {
    sheet.next();
    sheet.next();
    ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kProgress));
    agent = sheet.model().emailAgent();
    ASSERT_NE(agent, nullptr);
    const vestrel::testing::Rest rest{std::chrono::milliseconds(50)};
    ASSERT_TRUE(vestrel::testing::eventually(
        [&] { return sheet.model().progressPage().finished(); }, std::chrono::minutes(2),
        [&] {
            sheet.progressPage()->poll();
            rest();
        }))
        << "the gathering did not finish";
}

TEST(WizardMailCrawlTest, TheProfileChosenIsTheOneListedAndGathered) {
    vestrel::ReleasePool pool;
    MailProfile mail(true);
    MailServer server;
    ASSERT_NO_FATAL_FAILURE(server.connect());
    auto& proxy = server.proxy;

    TWIZ_CPropertySheet sheet(nullptr, proxy.get(), true, std::chrono::hours(1));
    ASSERT_TRUE(sheet.model().hasPage(WizardPage::kProfile));
    sheet.show();
    sheet.next();
    ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kProfile));
    auto* profilePage = dynamic_cast<TWIZ_CPPageProfile*>(sheet.currentPage());
    ASSERT_NE(profilePage, nullptr);
    const int work = profilePage->combo()->findText(QStringLiteral("Work"));
    ASSERT_GE(work, 0);
    profilePage->combo()->setCurrentIndex(work);
    sheet.next();
    ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kFolders));
    TWIZ_CPPageFolders& folders = *sheet.foldersPage();
    folders.loadFolders();
    // The chosen profile's store, with its Inbox ticked as the crawler's own
    // choice.
    QTreeWidget* tree = folders.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* store = tree->topLevelItem(0);
    EXPECT_EQ(store->text(0), QStringLiteral("Work mail"));
    ASSERT_EQ(store->childCount(), 1);
    EXPECT_EQ(store->child(0)->checkState(0), Qt::Checked);
    EmailAgent* agent = nullptr;
    ASSERT_NO_FATAL_FAILURE(gatherFromTheFoldersPage(sheet, agent));
    EXPECT_EQ(messagesOf(*proxy, u"wendy@example.org", u"Wendy Work"),
              static_cast<std::size_t>(MailProfile::kWorkInbox));
    EXPECT_EQ(messagesOf(*proxy, u"ann@example.org", u"Ann Example"), 0u)
        << "the default profile's mail was gathered";
    std::vector<FolderRecord> stored;
    ASSERT_EQ(agent->getTrollFolders(stored), nullptr);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].number, MailProfile::kWorkInbox);
    sheet.next();
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet.model().result(), WizardResult::kCompleted);
}

// The store's own item stands for every folder in it, as the page says
// ("including the subfolders"): ticked alone it ticks them all, the summary
// names them, and the gathering gathers all of their mail.
TEST(WizardMailCrawlTest, TickingTheStoreAloneGathersEveryFolderInIt) {
    vestrel::ReleasePool pool;
    MailProfile mail;
    MailServer server;
    ASSERT_NO_FATAL_FAILURE(server.connect());
    auto& proxy = server.proxy;

    TWIZ_CPropertySheet sheet(nullptr, proxy.get(), true, std::chrono::hours(1));
    QTreeWidgetItem* mailbox = nullptr;
    ASSERT_NO_FATAL_FAILURE(showFoldersOfTheOneProfile(sheet, mailbox));
    TWIZ_CPPageFolders& page = *sheet.foldersPage();
    // The crawler's own choice (the Inbox) taken away: nothing is ticked.
    for (int i = 0; i < mailbox->childCount(); ++i) {
        mailbox->child(i)->setCheckState(0, Qt::Unchecked);
    }
    ASSERT_FALSE(sheet.button(QWizard::NextButton)->isEnabled());
    mailbox->setCheckState(0, Qt::Checked);
    // The store's own line is no folder.
    QStringList names;
    for (int i = 0; i < mailbox->childCount(); ++i) {
        EXPECT_EQ(mailbox->child(i)->checkState(0), Qt::Checked)
            << mailbox->child(i)->text(0).toStdString();
        names << mailbox->child(i)->text(0) + " [" + mailbox->text(0) + "]";
    }
    ASSERT_EQ(mailbox->childCount(), 2);
    EXPECT_EQ(page.summary()->text(), QStringLiteral("Total of 2 folders selected:\n"));
    EXPECT_EQ(page.names()->toPlainText(), names.join(QStringLiteral(", ")));
    app::testing::saveScreenshot(sheet, QStringLiteral("wizard-store-ticked"));
    EmailAgent* agent = nullptr;
    ASSERT_NO_FATAL_FAILURE(gatherFromTheFoldersPage(sheet, agent));
    EXPECT_EQ(messagesOf(*proxy, u"ann@example.org", u"Ann Example"),
              static_cast<std::size_t>(MailProfile::kInbox + MailProfile::kArchive));
    std::vector<FolderRecord> stored;
    ASSERT_EQ(agent->getTrollFolders(stored), nullptr);
    std::map<std::u16string, int> counts;
    for (const FolderRecord& record : stored) {
        counts[record.name] = record.number;
    }
    EXPECT_EQ(counts[u"Inbox"], MailProfile::kInbox);
    EXPECT_EQ(counts[u"Archive"], MailProfile::kArchive);
}

// The profile file edited while the server runs: the next call lists the
// profile added, and the wizard opened then offers it.
TEST(WizardMailCrawlTest, AProfileAddedWhileTheServerRunsIsSeenAtTheNextCall) {
    vestrel::ReleasePool pool;
    MailProfile mail;
    MailServer server;
    ASSERT_NO_FATAL_FAILURE(server.connect());
    std::vector<EmailAgent> agents;
    ASSERT_EQ(server.proxy->getEmailAgents(agents), nullptr);
    ASSERT_EQ(agents.size(), 1u);
    std::vector<std::u16string> profiles;
    ASSERT_EQ(agents[0].getProfiles(profiles), nullptr);
    EXPECT_EQ(profiles, std::vector<std::u16string>{u"Mail"});

    std::ofstream(mail.settings(), std::ios::app)
        << "[Work]\nstore Work mail = " << mail.root().string() << "\n";
    ASSERT_EQ(agents[0].getProfiles(profiles), nullptr);
    EXPECT_EQ(profiles, (std::vector<std::u16string>{u"Mail", u"Work"}));
    TWIZ_CPropertySheet sheet(nullptr, server.proxy.get(), true, std::chrono::hours(1));
    EXPECT_TRUE(sheet.model().hasPage(WizardPage::kProfile));
}

// A wizard run again and cancelled, after another profile was chosen, leaves
// the profile, its folders and the new-mail watch as they were: new mail
// reaches the server at once, and after a restart too. Cancelled on the
// folders page (the profile changed) and on the profile page (gone back to
// it after the folders page's Next stored the other profile's folders).
TEST(WizardMailCrawlTest, ACancelledWizardLeavesTheProfileAndTheNewMailAsTheyWere) {
    vestrel::ReleasePool pool;
    MailProfile mail(true);
    const std::string data = (mail.folder() / "store").string();
    auto server = std::make_unique<MailServer>(data);
    ASSERT_NO_FATAL_FAILURE(server->connect());
    std::vector<FolderRecord> chosen;
    {
        EmailAgent* agent = nullptr;
        TWIZ_CPropertySheet first(nullptr, server->proxy.get(), true, std::chrono::hours(1));
        first.show();
        first.next();
        first.next();
        ASSERT_EQ(first.currentId(), static_cast<int>(WizardPage::kFolders));
        first.foldersPage()->loadFolders();
        ASSERT_NO_FATAL_FAILURE(gatherFromTheFoldersPage(first, agent));
        ASSERT_EQ(agent->getTrollFolders(chosen), nullptr);
        first.next();
        first.button(QWizard::FinishButton)->click();
        ASSERT_EQ(first.model().result(), WizardResult::kCompleted);
    }
    std::size_t expected = MailProfile::kInbox;
    ASSERT_EQ(messagesOf(*server->proxy, u"ann@example.org", u"Ann Example"), expected);
    const vestrel::testing::Rest rest{std::chrono::milliseconds(50)};
    auto arrives = [&](const char* what) {
        ++expected;
        MailProfile::deliverNew(mail.root(), static_cast<int>(expected));
        EXPECT_TRUE(vestrel::testing::eventually(
            [&] {
                return messagesOf(*server->proxy, u"ann@example.org", u"Ann Example") == expected;
            },
            std::chrono::minutes(1), rest))
            << what << ": the new mail did not arrive";
    };

    for (const bool onProfilePage : {false, true}) {
        SCOPED_TRACE(onProfilePage ? "cancelled on the profile page" : "on the folders page");
        TWIZ_CPropertySheet sheet(nullptr, server->proxy.get(), true, std::chrono::hours(1));
        sheet.show();
        sheet.next();
        auto* profilePage = dynamic_cast<TWIZ_CPPageProfile*>(sheet.currentPage());
        ASSERT_NE(profilePage, nullptr);
        profilePage->combo()->setCurrentIndex(
            profilePage->combo()->findText(QStringLiteral("Work")));
        sheet.next();
        ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kFolders));
        sheet.foldersPage()->loadFolders();
        ASSERT_EQ(sheet.foldersPage()->tree()->topLevelItem(0)->text(0),
                  QStringLiteral("Work mail"));
        if (onProfilePage) {
            sheet.next();
            sheet.back();
            sheet.foldersPage()->loadFolders();
            sheet.back();
            ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kProfile));
        }
        app::testing::whenModalOpens([](QWidget* modal) {
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
        });
        sheet.button(QWizard::CancelButton)->click();
        ASSERT_EQ(sheet.model().result(), WizardResult::kCancelled);
        EmailAgent* agent = sheet.model().emailAgent();
        ASSERT_NE(agent, nullptr);
        std::u16string profile;
        ASSERT_EQ(agent->getTrollProfile(profile), nullptr);
        EXPECT_EQ(profile, u"Mail");
        std::vector<FolderRecord> folders;
        ASSERT_EQ(agent->getTrollFolders(folders), nullptr);
        ASSERT_EQ(folders.size(), chosen.size());
        EXPECT_EQ(folders[0].entryIdHex, chosen[0].entryIdHex);
        arrives("after the cancel");
    }

    server.reset();
    server = std::make_unique<MailServer>(data);
    ASSERT_NO_FATAL_FAILURE(server->connect());
    arrives("after a restart");

    // The profile switched over the server alone: its own Inbox is watched
    // at once, none of the chosen folders being its.
    std::vector<EmailAgent> agents;
    ASSERT_EQ(server->proxy->getEmailAgents(agents), nullptr);
    {
        vestrel::BaseError* error = agents.at(0).setTrollProfile(u"Work");
        ASSERT_EQ(error, nullptr) << ::testing::PrintToString(error->getMessageWithSolution());
    }
    MailProfile::deliverNew(mail.workRoot(), 900, "Wendy Work <wendy@example.org>");
    EXPECT_TRUE(vestrel::testing::eventually(
        [&] { return messagesOf(*server->proxy, u"wendy@example.org", u"Wendy Work") == 1; },
        std::chrono::minutes(1), rest))
        << "new mail of the profile set over the server did not arrive";
}

} // namespace
} // namespace orvane::wizard
