// The whole system on a first run, as scripts/run.sh starts it: orvane's
// set-up runs in this process (so the test can press the wizard's buttons and
// read the panes), the watcher, the launcher and the data server with the
// mail crawler run as the child processes they are, from a temporary copy of
// the build's program folder, in temporary home and XDG folders, on a free
// port. The wizard gathers generated mail from the folders it offers without
// a click (the Inbox and the sent mail); a sender's name typed into the combo
// shows their messages, and a file given to a second copy becomes active;
// a gathered message made active
// through the server shows its sender and attachment in the panes; a
// document renamed in the watched folder reaches the server, and its
// editor's window brought to the front on an X display (Xvfb with openbox)
// makes it active through the watcher, with the legends following; once the
// window is closed nothing of the run is left. A second start comes without
// the wizard, shows what the first gathered, and hands what the user
// double-clicks in a legend (a message, an attachment, a file) to the
// desktop's opener.

#include "ClosedPort.h"
#include "HeldPort.h"
#include "OrvaneProgram.h"
#include "RecordingProcessor.h"
#include "Screenshot.h"
#include "TaggedProcesses.h"
#include "XDisplay.h"
#include "orvane/app/qt/DMUI_CConnectDlg.h"
#include "orvane/app/qt/DMUI_CDocumentCombo.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/app/ErrorDisplay.h>
#include <orvane/model/HasRevision.h>
#include <orvane/model/LegendData.h>
#include <orvane/model/Person.h>
#include <orvane/platform/mapi/sample/MaildirGenerator.h>
#include <orvane/platform/process/Process.h>
#include <orvane/rpc/ServerAddress.h>
#include <orvane/rpc/VovavAroziRPCProxy.h>
#include <orvane/wizard/qt/TWIZ_CPPageFolders.h>
#include <orvane/wizard/qt/TWIZ_CPropertySheet.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <vestrel/NounUrl.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

namespace fs = std::filesystem;
using launcher::testing::TaggedProcesses;
using vestrel::Ref;
using vestrel::testing::ScopedVariable;
using vestrel::testing::TempFolder;
using wizard::TWIZ_CPropertySheet;
using wizard::WizardPage;

// Generous: a cold Java runtime and a crawl on a loaded machine.
constexpr int kStepMs = 300'000;
constexpr auto kEndDeadline = std::chrono::seconds(180);

std::string narrow(const std::u16string& text) {
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes whose command line names the folder.
std::vector<std::string> processesNaming(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string pid = it->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            pid == std::to_string(::getpid())) {
            continue;
        }
        std::string line = readFile(it->path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(folder.string()) != std::string::npos) {
            found.push_back(pid + ": " + line);
        }
    }
    return found;
}

struct RecordingDisplay : ErrorDisplay {
    void showError(vestrel::BaseError* error) override {
        std::u16string solution;
        shown.push_back(narrow(error->getId()) + " " + narrow(error->getMessage(solution)));
    }
    std::vector<std::string> shown;
};

// The names shown in a pane's list.
std::vector<std::u16string> shownNames(DMUI_CLegendChildWnd* pane) {
    std::vector<std::u16string> names;
    LegendListCtrlModel* list = pane->pane().list();
    for (int i = 0; i < list->itemCount(); ++i) {
        if (BaseNoun* noun = list->itemAt(i)->noun()) {
            names.push_back(noun->getName());
        }
    }
    return names;
}

bool contains(const std::vector<std::u16string>& names, const std::u16string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What the list has selected, by name.
std::vector<std::u16string> selectedNames(LegendListCtrlModel* list) {
    NounVector selected;
    list->getSelectedNouns(selected);
    std::vector<std::u16string> names;
    for (BaseNoun* noun : selected) {
        names.push_back(noun->getName());
    }
    BaseNoun::releaseAll(selected);
    return names;
}

// Double-clicks the name of the pane's row that shows the named item, as a
// user opens it; fails when no row shows it or the click did not select it.
::testing::AssertionResult doubleClickName(DMUI_CLegendChildWnd* pane, const std::u16string& name) {
    LegendListCtrlModel* list = pane->pane().list();
    for (int row = 0; row < list->rowCount(); ++row) {
        BaseNoun* noun = list->itemOfRow(row)->noun();
        if (noun == nullptr || noun->getName() != name) {
            continue;
        }
        list->setTopRow(row);
        QWidget* rows = pane->listWidget()->viewport();
        // Drawn, the rows have their measured heights: only then does the
        // row's rectangle say where a user sees it (near the end of the list
        // the rows above it decide where it is).
        rows->repaint();
        const QPoint onName(20, list->rowRect(row).top + 9);
        QTest::mouseClick(rows, Qt::LeftButton, {}, onName);
        const std::vector<std::u16string> selected = selectedNames(list);
        if (selected != std::vector<std::u16string>{name}) {
            auto failure = ::testing::AssertionFailure()
                           << "the click at " << onName.y() << " on row " << row << " of "
                           << list->rowCount() << " (top row " << list->topRow() << ") selected";
            for (const std::u16string& each : selected) {
                failure << " \"" << narrow(each) << "\"";
            }
            return failure << (DMUI_CSplashScreen::current() != nullptr ? "; the splash is up"
                                                                        : "");
        }
        // Drawn selected, the row knows how wide its name is.
        rows->repaint();
        QTest::mouseDClick(rows, Qt::LeftButton, {}, onName);
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no row shows it";
}

// The lines the recording viewer wrote: one path per item it was asked to open.
std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        found.push_back(line);
    }
    return found;
}

// A user's machine in a temporary folder: the build's program folder copied
// (orvane's helper beside the server home with its launcher, jar and native
// libraries), so every process of the run names this folder; a home with its
// Documents folder; the XDG folders below it; generated mail and a mail
// profile naming it, as scripts/run.sh prepares them on a first run.
class UserMachine {
public:
    UserMachine() {
        const fs::path built = ORVANE_SERVER_HOME;
        fs::create_directories(serverHome() / "bin");
        fs::copy_file(ORVHELPER_PROGRAM, program() / "orvhelper");
        fs::copy_file(ORV_WINDOWS_LIBRARY, program() / "libOrvWindows.so");
        fs::copy_file(STARTUP_PROGRAM, serverHome() / "bin" / "startup");
        fs::copy(built / "lib", serverHome() / "lib");
        fs::copy(built / "res", serverHome() / "res");
        for (const fs::path& folder :
             {runtime(), temp(), documents(), config() / "orvane", data()}) {
            fs::create_directories(folder);
        }
        fs::permissions(runtime(), fs::perms::owner_all);
        fs::permissions(temp(), fs::perms::owner_all);
        // As the first run's script makes it: the user's own, private.
        fs::create_directories(data() / "orvane");
        fs::permissions(data() / "orvane", fs::perms::owner_all);
        fs::create_directories(root_.path() / "machine");
        platform::mapi::generateMaildir(mail(), platform::mapi::kSampleMail);
        writeSentMail();
        std::ofstream(config() / "orvane" / "mail-profiles.conf")
            << "[Sample]\ndefault = yes\nstore Sample mail = " << mail().string() << "\n";
    }

    const fs::path& root() const { return root_.path(); }
    fs::path program() const { return root_.path() / "program"; }
    fs::path serverHome() const { return program() / "server-home"; }
    fs::path runtime() const { return root_.path() / "runtime"; }
    fs::path temp() const { return root_.path() / "tmp"; }
    fs::path home() const { return root_.path() / "home"; }
    fs::path documents() const { return home() / "Documents"; }
    fs::path config() const { return home() / ".config"; }
    fs::path data() const { return home() / ".local" / "share"; }
    fs::path state() const { return home() / ".local" / "state"; }
    fs::path cache() const { return home() / ".cache"; }
    fs::path mail() const { return data() / "orvane" / "SampleMail"; }

    // What the user sent: a few messages to one person, in the store's sent
    // folder.
    static constexpr int kSentCount = 3;
    static constexpr const char16_t* kSentTo = u"Dana Sender";
    static constexpr const char16_t* kSentToAddress = u"danasender@example.com";

private:
    void writeSentMail() const {
        for (const char* sub : {"cur", "new", "tmp"}) {
            fs::create_directories(mail() / ".Sent" / sub);
        }
        for (int n = 0; n < kSentCount; ++n) {
            std::ofstream(mail() / ".Sent" / "cur" /
                          ("1765700000.S" + std::to_string(n) + ".host:2,S"))
                << "From: Sample User <user@example.com>\r\nTo: Dana Sender "
                   "<danasender@example.com>\r\nSubject: Sent note "
                << n << "\r\nDate: Mon, 14 Dec 2026 10:0" << n << ":00 +0000\r\nMessage-ID: <sent"
                << n << "@example.com>\r\n\r\nSee you\r\n";
        }
    }

    // Socket paths must stay short: right below /tmp.
    TempFolder root_{"/tmp"};
};

class SystemEndToEndTest : public ::testing::Test {
protected:
    SystemEndToEndTest() : tagged_(machine_.root().string()) {}

    void TearDown() override {
        // Whatever the test left running goes, so a failed run leaves no
        // process behind either.
        program_.reset();
        tagged_.killAll();
    }

    // The data server's view, as another client of it.
    Ref<VovavAroziRPCProxy> client() {
        auto proxy = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
        const std::string url = localServerUrl(port_);
        EXPECT_EQ(proxy->attachToInterface(url.c_str()), nullptr);
        return proxy;
    }

    // The nouns of the noun's legend, by legend index.
    std::array<std::vector<Ref<BaseNoun>>, 3> legendOf(VovavAroziRPCProxy& proxy, BaseNoun* noun) {
        BaseNoun* active = nullptr;
        EXPECT_EQ(proxy.setActiveNoun(noun, active), nullptr);
        orvane::testing::RecordingProcessor legend;
        legend.stopAtPart = 1;
        EXPECT_EQ(proxy.getFullLegendData(&legend), nullptr);
        return legend.firstNouns;
    }

    std::string serverLog() const { return readFile(machine_.state() / "orvane" / "standin.log"); }

    // Steps through the wizard as a user does who clicks only Next: the
    // folders the page offers ticked (the Inbox and the sent mail), the
    // gathering followed until the server reports it complete, then Finish.
    // Runs inside the wizard's own modal loop.
    void driveWizard(QWidget* modal) {
        auto* sheet = dynamic_cast<TWIZ_CPropertySheet*>(modal);
        ASSERT_NE(sheet, nullptr) << "a modal window other than the wizard: "
                                  << modal->metaObject()->className();
        sheet->resize(sheet->sizeHint());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (sheet->currentId() != static_cast<int>(WizardPage::kFolders)) {
                    sheet->next();
                }
                return sheet->currentId() == static_cast<int>(WizardPage::kFolders);
            },
            kStepMs));
        QTreeWidget* tree = sheet->foldersPage()->tree();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->topLevelItemCount() > 0; }, kStepMs))
            << "the mail agent named no folders:\n"
            << serverLog();
        QStringList ticked;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            if ((*it)->checkState(0) == Qt::Checked) {
                ticked << (*it)->text(0);
            }
        }
        EXPECT_EQ(ticked, (QStringList{QStringLiteral("Inbox"), QStringLiteral("Sent")}))
            << "the crawler's own choice of folders is offered";
        EXPECT_TRUE(sheet->button(QWizard::NextButton)->isEnabled());
        tree->expandAll();
        QTest::qWait(100);
        testing::saveScreenshot(*sheet, QStringLiteral("system-wizard-folders"));

        sheet->next();
        sheet->next();
        ASSERT_EQ(sheet->currentId(), static_cast<int>(WizardPage::kProgress));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sheet->model().progressPage().finished(); }, kStepMs))
            << "the gathering did not complete:\n"
            << serverLog();
        EXPECT_EQ(sheet->model().progressPage().overallPercent(), 100);
        QTest::qWait(100);
        testing::saveScreenshot(*sheet, QStringLiteral("system-wizard-gathering"));

        sheet->next();
        ASSERT_EQ(sheet->currentId(), static_cast<int>(WizardPage::kDone));
        sheet->button(QWizard::FinishButton)->click();
        wizardFinished_ = true;
    }

    // Waits for the modal wizard and drives it; a failed step ends the
    // wizard so the program ends with it.
    void driveWizardWhenItOpens() {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                return;
            }
            timer->stop();
            timer->deleteLater();
            driveWizard(modal);
            if (!wizardFinished_ && QApplication::activeModalWidget() == modal) {
                modal->close();
            }
        });
        timer->start();
    }

    vestrel::ReleasePool pool_;
    // The desktop the watcher follows: Xvfb with openbox.
    platform::desktop::testing::XDisplay x11_;
    UserMachine machine_;
    TaggedProcesses tagged_;
    std::uint16_t port_ = testing::closedPort();
    std::string path_ = (machine_.root() / "bin").string() + ":" +
                        std::string(fs::path(ORVANE_JAVA_EXECUTABLE).parent_path().string()) + ":" +
                        (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin");
    std::vector<std::unique_ptr<ScopedVariable>> environment_ = [this] {
        std::vector<std::unique_ptr<ScopedVariable>> variables;
        const auto set = [&](const char* name, const std::string& value) {
            variables.push_back(std::make_unique<ScopedVariable>(name, value.c_str()));
        };
        set("HOME", machine_.home().string());
        set("XDG_CONFIG_HOME", machine_.config().string());
        set("XDG_DATA_HOME", machine_.data().string());
        set("XDG_STATE_HOME", machine_.state().string());
        set("XDG_CACHE_HOME", machine_.cache().string());
        set("ORVANE_RUNTIME_DIR", machine_.runtime().string());
        set("TMPDIR", machine_.temp().string());
        set("ORVANE_MACHINE_REGISTRY_DIR", (machine_.root() / "machine").string());
        set("ORVANE_STANDIN_PORT", std::to_string(port_));
        set("DISPLAY", x11_.name());
        // startup runs the java found in PATH when the registry names none.
        set("PATH", path_);
        // Every process this run starts inherits the tag.
        set(TaggedProcesses::variable, tagged_.tag());
        return variables;
    }();
    // Starts orvane's set-up in this process, as the desktop starts orvane.
    void startProgram() {
        DMUI_CMessageLegendFrame::Options frameOptions = programFrameOptions();
        frameOptions.programFolder = machine_.program();
        frameOptions.errorTextFolder = (machine_.serverHome() / "res").u16string() + u"/";
        CActiveWindowApp::Options appOptions;
        appOptions.errorDisplay = &display_;
        appOptions.lockFolder = machine_.runtime();
        program_ = std::make_unique<OrvaneProgram>(std::move(frameOptions), std::move(appOptions));
    }

    // The item made active through the server; true once the pane shows the name.
    bool showInLegend(VovavAroziRPCProxy& server, BaseNoun* active, DMUI_CLegendChildWnd* pane,
                      const std::u16string& name) {
        BaseNoun* stored = nullptr;
        EXPECT_EQ(server.setActiveNoun(active, stored), nullptr);
        return QTest::qWaitFor(
            [&] {
                return contains(shownNames(pane), name) &&
                       program_->frame()->flow().progress() == 0;
            },
            kStepMs);
    }

    // The desktop's opener, as a test sees it: xdg-open on PATH is a script
    // that writes the path it was given to a file, then shows it in Debian's
    // Mousepad, each file in a Mousepad of its own, and writes down its
    // process. The user's desktop has a program for mail messages (Mousepad,
    // as xdg-mime is told by a desktop file), so a message is handed to the
    // opener.
    fs::path bin() const { return machine_.root() / "bin"; }
    fs::path opened() const { return machine_.root() / "opened.txt"; }
    fs::path viewers() const { return machine_.root() / "viewers.txt"; }
    bool recorderReady_ = [this] {
        fs::create_directories(bin());
        std::ofstream(bin() / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened().string() << "'\n"
            << "env -u DBUS_SESSION_BUS_ADDRESS GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1 "
               "mousepad \"$1\" > /dev/null 2>&1 &\necho $! >> '"
            << viewers().string() << "'\n";
        fs::permissions(bin() / "xdg-open", fs::perms::owner_all);
        fs::create_directories(machine_.data() / "applications");
        std::ofstream(machine_.data() / "applications" / "mousepad-mail.desktop")
            << "[Desktop Entry]\nType=Application\nName=Mousepad\nExec=mousepad %F\n"
               "MimeType=message/rfc822;\n";
        return true;
    }();

    // Waits until the recording opener was given the count-th item, or an
    // error was shown instead; a failure tells what the server logged.
    ::testing::AssertionResult openedItems(std::size_t count) {
        const bool ended = QTest::qWaitFor(
            [&] { return lines(opened()).size() >= count || !display_.shown.empty(); }, kStepMs);
        if (ended && lines(opened()).size() == count && display_.shown.empty()) {
            return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure() << lines(opened()).size() << " opened;";
        for (const std::string& shown : display_.shown) {
            failure << " shown: " << shown << ";";
        }
        return failure << "\n" << serverLog();
    }

    // Ends the viewers the opener started, and waits until they are gone.
    void closeViewers() {
        std::vector<pid_t> started;
        for (const std::string& line : lines(viewers())) {
            const pid_t pid = static_cast<pid_t>(std::stol(line));
            if (::kill(pid, SIGTERM) == 0) {
                started.push_back(pid);
            }
        }
        EXPECT_TRUE(vestrel::testing::eventually([&] {
            return std::all_of(started.begin(), started.end(),
                               [](pid_t pid) { return ::kill(pid, 0) != 0; });
        }));
    }
    // Whether the server keeps a noun for the file.
    bool stored(VovavAroziRPCProxy& server, const fs::path& file) {
        BaseNoun* found = nullptr;
        return server.getFullNounByUrl(vestrel::makeFileUrl(vestrel::pathText(file.string())),
                                       found) == nullptr;
    }
    // Waits until the frame shows the item of this URL as the active one.
    ::testing::AssertionResult becomesActive(const std::u16string& url) {
        DMUI_CMessageLegendFrame* frame = program_->frame();
        if (QTest::qWaitFor(
                [&] {
                    BaseNoun* shown = frame->activeNoun();
                    return shown != nullptr && shown->getURL() == url &&
                           frame->flow().progress() == 0;
                },
                kStepMs)) {
            return ::testing::AssertionSuccess();
        }
        BaseNoun* shown = frame->activeNoun();
        return ::testing::AssertionFailure()
               << "active: " << (shown != nullptr ? narrow(shown->getURL()) : "nothing") << "\n"
               << serverLog();
    }

    RecordingDisplay display_;
    std::unique_ptr<OrvaneProgram> program_;
    bool wizardFinished_ = false;
};

TEST_F(SystemEndToEndTest, FirstRunGathersMailTheSecondStartsWithItAndOpensWhatIsDoubleClicked) {
    startProgram();

    // First run: the server's mail agent has gathered nothing yet, so the
    // frame opens the wizard once the server announces itself.
    driveWizardWhenItOpens();
    ASSERT_TRUE(program_->app().initInstance({}));
    DMUI_CMessageLegendFrame* frame = program_->frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizardFinished_ && frame->isVisible(); }, kStepMs))
        << "the wizard did not complete; errors shown: " << display_.shown.size() << "\n"
        << serverLog();
    EXPECT_TRUE(fs::exists(machine_.state() / "orvane" / "standin.port"));

    // Every generated person is known by their name, as the mail names them
    // somewhere, though other messages copy them by the bare address.
    Ref<VovavAroziRPCProxy> server = client();
    for (const std::u16string name :
         {u"Alice Example", u"Bob Builder", u"Carol Singer", u"D\u00F6rte M\u00FCller",
          u"Eve Adams", u"Frank Ocean", UserMachine::kSentTo}) {
        auto typed = Ref<Person>::adopt(new Person);
        typed->setName(name);
        BaseNoun* found = nullptr;
        ASSERT_EQ(server->setActiveNoun(typed.get(), found), nullptr) << narrow(name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getName(), name);
        EXPECT_TRUE(found->getURL().starts_with(u"smtp:")) << narrow(found->getURL());
    }

    // A gathered message with an attachment, found the way a user would:
    // from the legend of one of the generated senders, typed by name.
    Ref<BaseNoun> message;
    std::u16string sender;
    std::u16string address;
    std::u16string attachment;
    for (const auto& [name, email] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"Alice Example", u"aliceexample@example.com"},
             {u"Bob Builder", u"bobbuilder@example.com"},
             {u"Carol Singer", u"carolsinger@example.com"}}) {
        auto person = Ref<Person>::adopt(new Person);
        person->setName(name);
        const auto sent = legendOf(*server, person.get())[kMessageLegend];
        for (std::size_t i = 0; i < sent.size() && !message; ++i) {
            // Every tenth generated message carries "data<n>.bin".
            const std::string subject = narrow(sent[i]->getName());
            const std::string number = subject.substr(subject.rfind(' ') + 1);
            if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
                std::stoi(number) % 10 == 0) {
                auto probe = Ref<BaseNoun>::adopt(new BaseNoun);
                probe->setURL(sent[i]->getURL());
                BaseNoun* found = nullptr;
                ASSERT_EQ(server->getFullNoun(probe.get(), found), nullptr);
                message = Ref<BaseNoun>::retain(found);
                sender = name;
                address = email;
                attachment = vestrel::fromNarrow("data" + number + ".bin", vestrel::kEncodingUtf8);
            }
        }
    }
    ASSERT_TRUE(message) << "no gathered message with an attachment\n" << serverLog();

    // Made active through the server, the message's legend reaches the
    // frame by the server's signal; its panes show the sender and the
    // attachment.
    frame->setViewAll(true);
    frame->resize(900, 560);
    BaseNoun* active = nullptr;
    ASSERT_EQ(server->setActiveNoun(message.get(), active), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return contains(shownNames(frame->paneOf(kPeopleLegend)), sender) &&
                   contains(shownNames(frame->paneOf(kFileLegend)), attachment) &&
                   frame->flow().progress() == 0;
        },
        kStepMs))
        << "people: " << shownNames(frame->paneOf(kPeopleLegend)).size()
        << ", files: " << shownNames(frame->paneOf(kFileLegend)).size();
    frame->raise();
    QTest::qWait(200);
    testing::saveScreenshot(*frame, QStringLiteral("system-main-window-message"));

    // The sender made active: the gathered messages they sent or received
    // fill the messages legend.
    frame->setViewAll(false);
    frame->showLegend(kMessageLegend);
    auto person = Ref<Person>::adopt(new Person);
    person->setURL(vestrel::makeSmtpUrl(address));
    active = nullptr;
    ASSERT_EQ(server->setActiveNoun(person.get(), active), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return contains(shownNames(frame->singlePane(kMessageLegend)), message->getName()) &&
                   frame->flow().progress() == 0;
        },
        kStepMs))
        << "messages: " << shownNames(frame->singlePane(kMessageLegend)).size();
    QTest::qWait(200);
    testing::saveScreenshot(*frame, QStringLiteral("system-main-window"));

    // The mail the user sent was gathered too: the person it went to has
    // their messages.
    {
        auto recipient = Ref<Person>::adopt(new Person);
        recipient->setURL(vestrel::makeSmtpUrl(UserMachine::kSentToAddress));
        EXPECT_EQ(legendOf(*server, recipient.get())[kMessageLegend].size(),
                  static_cast<std::size_t>(UserMachine::kSentCount))
            << serverLog();
    }

    // The user types another sender's name into the combo and presses
    // Enter: that person becomes active, their messages fill the legend.
    {
        // Only the address goes to the server: the name the combo finds is the
        // one gathered from the mail.
        auto other = Ref<Person>::adopt(new Person);
        other->setURL(vestrel::makeSmtpUrl(u"carolsinger@example.com"));
        const auto carols = legendOf(*server, other.get())[kMessageLegend];
        ASSERT_FALSE(carols.empty()) << serverLog();
        ASSERT_TRUE(showInLegend(*server, message.get(), frame->singlePane(kMessageLegend),
                                 message->getName()));
        QLineEdit* edit = frame->combo()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Carol Singer"));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                BaseNoun* shown = frame->activeNoun();
                return shown != nullptr && shown->getURL() == other->getURL() &&
                       contains(shownNames(frame->singlePane(kMessageLegend)),
                                carols.front()->getName()) &&
                       frame->flow().progress() == 0;
            },
            kStepMs))
            << "errors shown: " << display_.shown.size() << "\n"
            << serverLog();
        EXPECT_EQ(frame->combo()->currentText(), QStringLiteral("Carol Singer"));
        EXPECT_EQ(display_.shown, std::vector<std::string>{});
        QTest::qWait(200);
        testing::saveScreenshot(*frame, QStringLiteral("system-typed-name"));
    }

    // A file given to a second copy of orvane is handed to this one, and
    // becomes the active item with its address, size and date.
    {
        const fs::path paper = machine_.documents() / "paper draft.pdf";
        std::ofstream(paper) << "%PDF-1.4 draft\n";
        platform::process::Process second;
        ASSERT_FALSE(
            platform::process::Process::spawn(ORVANE_PROGRAM, {paper.string()}, {}, second));
        std::optional<platform::process::ExitStatus> ended;
        const auto paperUrl = vestrel::makeFileUrl(vestrel::pathText(paper.string()));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!ended) {
                    ended = second.waitFor(std::chrono::milliseconds(0));
                }
                BaseNoun* shown = frame->activeNoun();
                return ended && shown != nullptr && shown->getURL() == paperUrl;
            },
            kStepMs))
            << "the handed-over file is not active; errors shown: " << display_.shown.size();
        // The second copy's start ends there, having handed its file over.
        EXPECT_EQ(*ended, (platform::process::ExitStatus{false, 0}));
        auto probe = Ref<BaseNoun>::adopt(new BaseNoun);
        probe->setURL(paperUrl);
        BaseNoun* stored = nullptr;
        ASSERT_EQ(server->getFullNoun(probe.get(), stored), nullptr);
        EXPECT_EQ(stored->getInt64Property("Size"), 15);
        EXPECT_TRUE(stored->hasProperty("LastModified"));
        EXPECT_EQ(display_.shown, std::vector<std::string>{});
    }

    // A document renamed in the watched folder: the watcher tells the
    // server, which then knows the file by its new name. The watcher's first
    // event after the server came up only connects it to the server, so the
    // user goes on renaming until one of the names arrives.
    const auto known = [&](const fs::path& file) {
        auto probe = Ref<BaseNoun>::adopt(new BaseNoun);
        probe->setURL(vestrel::makeFileUrl(file.u16string()));
        BaseNoun* found = nullptr;
        return server->getFullNoun(probe.get(), found) == nullptr && found != nullptr &&
               found->getName() == file.filename().u16string();
    };
    fs::path document = machine_.documents() / "budget draft.txt";
    std::ofstream(document) << "figures\n";
    int version = 0;
    const auto renameAgain = [&] {
        const fs::path renamed =
            machine_.documents() / ("budget v" + std::to_string(++version) + ".txt");
        EXPECT_FALSE(known(renamed)) << renamed;
        fs::rename(document, renamed);
        document = renamed;
    };
    renameAgain();
    EXPECT_TRUE(vestrel::testing::eventually(
        [&] { return QTest::qWaitFor([&] { return known(document); }, 5000); },
        std::chrono::milliseconds(kStepMs), renameAgain))
        << "no rename reached the server";
    // Another client relates the document to the sender, so that it shows in
    // the sender's files legend on the second run.
    auto file = Ref<BaseNoun>::adopt(new BaseNoun);
    file->setURL(vestrel::makeFileUrl(document.u16string()));
    BaseNoun* storedFile = nullptr;
    ASSERT_EQ(server->getFullNoun(file.get(), storedFile), nullptr);
    file = Ref<BaseNoun>::retain(storedFile);
    auto revision = Ref<HasRevision>::adopt(new HasRevision(person.get(), file.get()));
    ASSERT_EQ(server->establishRelationship(revision.get()), nullptr);

    // The user brings the document's window to the front on the X display:
    // the watcher finds the file the editor holds open and makes it active,
    // and the legends follow it to the sender it is related to.
    frame->showLegend(kPeopleLegend);
    auto editor = x11_.client(X11_WINDOW_PROGRAM);
    ASSERT_EQ(editor.ask("open " + document.string()), "ok");
    const auto window = platform::desktop::testing::windowIn(
        editor.ask("window editor Gedit " + document.filename().string() + " - gedit"));
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(x11_.activate(window));
    const auto documentUrl = vestrel::makeFileUrl(vestrel::pathText(document.string()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            BaseNoun* shown = frame->activeNoun();
            return shown != nullptr && shown->getURL() == documentUrl &&
                   contains(shownNames(frame->singlePane(kPeopleLegend)), sender) &&
                   frame->flow().progress() == 0;
        },
        kStepMs))
        << "the document's window did not make it active\n"
        << serverLog();
    QTest::qWait(200);
    testing::saveScreenshot(*frame, QStringLiteral("system-x11-document"));
    // The editor is a process of the run too; it ends before the window does.
    editor.stop();
    // The window is left as the user had it: the messages legend.
    frame->showLegend(kMessageLegend);
    server = {};

    // Closing the main window ends the program; the watcher ends with it and
    // stops the data server.
    const auto endProgram = [&] {
        program_->frame()->close();
        program_->app().exitInstance();
        program_.reset();
        EXPECT_TRUE(tagged_.waitUntilGone(kEndDeadline))
            << tagged_.find().size() << " left running";
        EXPECT_EQ(processesNaming(machine_.root()), std::vector<std::string>{});
        EXPECT_EQ(display_.shown, std::vector<std::string>{});
    };
    endProgram();

    // The second start: the data server kept what the first gathered, so the
    // main window comes without the wizard, and the legends show it.
    bool wizardOpened = false;
    QTimer watchForWizard;
    watchForWizard.setInterval(20);
    QObject::connect(&watchForWizard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            wizardOpened = true;
            modal->close();
        }
    });
    watchForWizard.start();
    startProgram();
    ASSERT_TRUE(program_->app().initInstance({}));
    frame = program_->frame();
    ASSERT_NE(frame, nullptr);
    // The window shows while its connection may still be being made: an
    // item made active before the window's catcher is with the server
    // reaches no window.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frame->isVisible() && frame->connection().proxy(); }, kStepMs))
        << serverLog();
    server = client();
    frame->setViewAll(false);
    frame->resize(900, 560);
    frame->showLegend(kMessageLegend);
    ASSERT_TRUE(
        showInLegend(*server, person.get(), frame->singlePane(kMessageLegend), message->getName()))
        << "the gathered message is not in the sender's legend:\n"
        << serverLog();
    EXPECT_FALSE(wizardOpened) << "the second start asked for the set-up again";
    frame->raise();
    QTest::qWait(200);
    testing::saveScreenshot(*frame, QStringLiteral("system-second-run"));
    // The start's splash stays up a few seconds over the main window, and
    // the first key or click while it is up only takes it away: the user
    // clicks it away before going on.
    if (DMUI_CSplashScreen* splash = DMUI_CSplashScreen::current()) {
        QTest::mouseClick(splash, Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return DMUI_CSplashScreen::current() == nullptr; }, kStepMs));

    // A double-click opens the message: the desktop's opener gets a private
    // copy of its file, named as a mail message.
    ASSERT_TRUE(doubleClickName(frame->singlePane(kMessageLegend), message->getName()));
    ASSERT_TRUE(openedItems(1));
    const fs::path messageFile = lines(opened())[0];
    EXPECT_EQ(messageFile.extension(), ".eml") << messageFile;
    EXPECT_EQ(messageFile.parent_path().parent_path(), machine_.temp()) << messageFile;
    EXPECT_EQ(fs::status(messageFile.parent_path()).permissions() &
                  (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none)
        << messageFile.parent_path();
    EXPECT_NE(readFile(messageFile).find("Subject: " + narrow(message->getName())),
              std::string::npos)
        << messageFile;
    // Its window on the display makes the message itself the active item,
    // in place of the sender; the copy is never a document of the server.
    EXPECT_TRUE(becomesActive(message->getURL()));
    EXPECT_FALSE(stored(*server, messageFile));

    // The attachment is saved into a temporary folder of its own, then
    // opened; its window makes the attachment active, so that its message
    // and sender show, and its copy is no document either.
    frame->showLegend(kFileLegend);
    ASSERT_TRUE(showInLegend(*server, message.get(), frame->singlePane(kFileLegend), attachment));
    ASSERT_TRUE(doubleClickName(frame->singlePane(kFileLegend), attachment));
    ASSERT_TRUE(openedItems(2));
    const fs::path saved = lines(opened())[1];
    EXPECT_EQ(saved.filename().u16string(), attachment);
    EXPECT_EQ(saved.parent_path().parent_path(), machine_.temp()) << saved;
    EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
    EXPECT_EQ(fs::status(saved.parent_path()).permissions() &
                  (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none)
        << saved.parent_path();
    std::u16string messageId;
    ASSERT_TRUE(vestrel::parseMessageUrl(message->getURL(), messageId));
    EXPECT_TRUE(becomesActive(vestrel::makeAttachmentUrl(messageId, attachment)));
    EXPECT_FALSE(stored(*server, saved));
    frame->showLegend(kMessageLegend);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return contains(shownNames(frame->singlePane(kMessageLegend)), message->getName()); },
        kStepMs));
    frame->raise();
    QTest::qWait(200);
    testing::saveScreenshot(*frame, QStringLiteral("system-opened-attachment"));
    frame->showLegend(kFileLegend);

    // And a file goes to the desktop's opener by its path.
    ASSERT_TRUE(
        showInLegend(*server, person.get(), frame->singlePane(kFileLegend), file->getName()));
    ASSERT_TRUE(doubleClickName(frame->singlePane(kFileLegend), file->getName()));
    ASSERT_TRUE(openedItems(3));
    EXPECT_EQ(fs::path(lines(opened())[2]), document);
    closeViewers();
    watchForWizard.stop();
    server = {};
    endProgram();
}

// Another program holds the data server's port, so the server cannot start.
// The user is told why and where to look in the connect dialog, which comes
// as soon as the server's log tells (not after the splash's whole wait);
// Cancel there ends the program, and the watcher ends with it: nothing of the
// run is left.
TEST_F(SystemEndToEndTest, APortHeldByAnotherProgramIsToldAndCancelEndsEveryProcess) {
    testing::HeldPort holder;
    ASSERT_NE(holder.port(), 0);
    const ScopedVariable port("ORVANE_STANDIN_PORT", std::to_string(holder.port()).c_str());
    // What orvane prints to its terminal, which scripts/run.sh passes on.
    ::testing::internal::CaptureStderr();
    startProgram();

    QString told;
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<DMUI_CConnectDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->problemText().isEmpty()) {
            return;
        }
        user.stop();
        told = dialog->problemText();
        dialog->adjustSize();
        testing::saveScreenshot(*dialog, QStringLiteral("system-server-port-taken"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    user.start();
    // A program that does not end is ended here, as a failure.
    QTimer::singleShot(kStepMs, [&] {
        ADD_FAILURE() << "the program did not end; told: " << told.toStdString();
        QCoreApplication::exit(1);
    });
    program_->app().run({});
    program_.reset();
    const std::string printed = ::testing::internal::GetCapturedStderr();

    // The dialog and the terminal both tell why, and which logs say more.
    const std::size_t printedAt = printed.find("orvane: The Orvane database did not start: ");
    EXPECT_NE(printedAt, std::string::npos) << printed;
    const std::string logs = (machine_.state() / "orvane").string();
    for (const std::string& part : {std::string("java.net.BindException: Address already in use"),
                                    logs + "/standin.log", logs + "/startup.log"}) {
        EXPECT_NE(told.indexOf(QString::fromStdString(part)), -1)
            << part << " not in the dialog: " << told.toStdString() << "\n"
            << serverLog();
        EXPECT_NE(printedAt == std::string::npos ? printedAt : printed.find(part, printedAt),
                  std::string::npos)
            << part << " not printed: " << printed;
    }
    EXPECT_TRUE(tagged_.waitUntilGone(kEndDeadline)) << tagged_.find().size() << " left running";
    EXPECT_EQ(processesNaming(machine_.root()), std::vector<std::string>{});
}

} // namespace
} // namespace orvane::app
