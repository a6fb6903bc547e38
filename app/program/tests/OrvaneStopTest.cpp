// The end of the whole system from every state the program can be in: the
// program's own set-up runs here, with the real helper, launcher and data
// server as processes; a signal (or the main window's close) ends it, and
// then nothing of the run may be left. Every process of a run carries a tag
// in its environment, so whatever outlives the program is found.

#include "ClosedPort.h"
#include "OrvaneProgram.h"
#include "TaggedProcesses.h"
#include "TerminationSignal.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <orvane/app/HelperProgram.h>
#include <orvane/app/qt/DMUI_CConnectDlg.h>
#include <orvane/app/qt/DMUI_CLegendChildWnd.h>
#include <orvane/app/qt/DMUI_COptionsDlg.h>
#include <orvane/model/FileInstance.h>
#include <orvane/model/HasRendition.h>
#include <orvane/model/Message.h>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/process/ProcessTable.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <orvane/rpc/ServerAddress.h>
#include <orvane/rpc/VovavAroziRPCProxy.h>
#include <orvane/server/VovavAroziProxy.h>
#include <orvane/wizard/qt/TWIZ_CPropertySheet.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

namespace fs = std::filesystem;
namespace process = platform::process;
namespace winmsg = platform::winmsg;
using launcher::testing::TaggedProcesses;
using namespace std::chrono_literals;
using vestrel::testing::ScopedVariable;
using vestrel::testing::TempFolder;

// A cold Java runtime on a busy machine can take a while to come up, and
// the stop starts one more. Together below the test's own time limit, so a
// hang is caught here and the run's processes are ended.
constexpr auto kStateDeadline = 120s;
constexpr auto kEndDeadline = 100s;
constexpr auto kStep = 50ms;

// The data server's agents: without an e-mail agent setup is complete and no
// wizard runs.
constexpr char kFileAgentOnly[] =
    "<?xml version=\"1.0\"?><methodCall><methodName>StandIn.reset</methodName><params><param>"
    "<value><struct><member><name>Agents</name><value><array><data><value><struct>"
    "<member><name>URL</name><value><string>agent:files</string></value></member>"
    "<member><name>Kind</name><value><string>file</string></value></member>"
    "</struct></value></data></array></value></member></struct></value></param></params>"
    "</methodCall>";

enum class Server {
    firstRun,  // an e-mail agent that has not crawled: the setup wizard runs
    setUp,     // no e-mail agent: the main window shows
    slowSetUp, // as setUp, but it binds its port only after a while
    lateSetUp, // as setUp, but so late that the program asks the user to wait
};

// Where one run lives: private folders, a free port, the tag, and the data
// server's settings through the Java runtime's own variable.
class RunFolders {
public:
    explicit RunFolders(Server server)
        : tagged_(folder_.path().string()),
          runtime_("ORVANE_RUNTIME_DIR", made("run", fs::perms::owner_all).c_str()),
          home_("HOME", made("home").c_str()), config_("XDG_CONFIG_HOME", made("config").c_str()),
          data_("XDG_DATA_HOME", made("data").c_str()),
          state_("XDG_STATE_HOME", made("state").c_str()),
          cache_("XDG_CACHE_HOME", made("cache").c_str()),
          machine_("ORVANE_MACHINE_REGISTRY_DIR", made("machine").c_str()),
          portNumber_(testing::closedPort()),
          port_("ORVANE_STANDIN_PORT", std::to_string(portNumber_).c_str()),
          tag_(TaggedProcesses::variable, tagged_.tag().c_str()),
          path_("PATH", searchPath().c_str()),
          java_("JAVA_TOOL_OPTIONS", javaOptions(server).c_str()) {}

    const TaggedProcesses& tagged() const { return tagged_; }
    fs::path folder() const { return folder_.path(); }
    fs::path home() const { return folder_.path() / "home"; }
    std::uint16_t port() const { return portNumber_; }

private:
    std::string made(const char* name, fs::perms perms = fs::perms::owner_all) {
        const auto path = folder_.path() / name;
        fs::create_directory(path);
        fs::permissions(path, perms);
        return path.string();
    }

    // The launcher finds the Java runtime on PATH.
    static std::string searchPath() {
        const char* path = std::getenv("PATH");
        return fs::path(ORVANE_JAVA_EXECUTABLE).parent_path().string() + ":" +
               (path != nullptr ? path : "/usr/bin:/bin");
    }

    // The server home is the build folder's, which every run shares: each run
    // keeps what its server stores in its own user folders.
    std::string javaOptions(Server server) {
        std::string options;
        if (server == Server::firstRun) {
            return options;
        }
        const auto fixture = folder_.path() / "agents.xml";
        std::ofstream(fixture) << kFileAgentOnly;
        options += "-Dorvane.standin.fixture=" + fixture.string();
        if (server == Server::slowSetUp) {
            options += " -Dorvane.standin.startDelayMillis=15000";
        } else if (server == Server::lateSetUp) {
            options += " -Dorvane.standin.startDelayMillis=90000";
        }
        return options;
    }

    // Window endpoints need short paths: right below /tmp.
    TempFolder folder_{"/tmp"};
    TaggedProcesses tagged_;
    ScopedVariable runtime_, home_, config_, data_, state_, cache_, machine_;
    std::uint16_t portNumber_;
    ScopedVariable port_, tag_, path_, java_;
};

// The program's frame options for the build folder, where the helper and the
// server home lie beside the program.
DMUI_CMessageLegendFrame::Options frameOptions() {
    auto options = programFrameOptions();
    options.programFolder = ORVANE_PROGRAM_FOLDER;
    options.errorTextFolder = (options.programFolder / "server-home" / "res").u16string() + u"/";
    return options;
}

QWidget* modal() {
    return QApplication::activeModalWidget();
}

wizard::TWIZ_CPropertySheet* shownWizard() {
    return dynamic_cast<wizard::TWIZ_CPropertySheet*>(modal());
}

// Up as a user finds it: shown, connected, and no call to the server under
// way (the window may show while its connection is still being made).
bool mainWindowUp(OrvaneProgram& program) {
    return program.frame() != nullptr && program.frame()->isVisible() && modal() == nullptr &&
           program.frame()->connection().proxy() &&
           DMUI_CMessageLegendFrame::runningServerCalls() == 0;
}

// One step towards the state a case ends in: once `reached` holds, `act`
// runs from the event loop (it may open a modal dialog of its own).
struct Step {
    std::function<bool(OrvaneProgram&)> reached;
    std::function<void(OrvaneProgram&)> act;
};

void raiseSignal(int signal) {
    ::kill(::getpid(), signal);
}

Step endWith(std::function<bool(OrvaneProgram&)> reached, int signal = SIGTERM) {
    return {std::move(reached), [signal](OrvaneProgram&) { raiseSignal(signal); }};
}

std::uint32_t helperProcess() {
    return winmsg::windowProcessId(winmsg::findWindow(kHelperWindowClass));
}

struct Case {
    const char* name;
    Server server;
    std::vector<Step> steps;
    // SIGINT keeps coming, every 100 ms, until the program has ended.
    bool signalsKeepComing = false;
    // The helper was killed from outside: the server it started is left.
    bool serverLeft = false;
    // How soon after the last step everything has ended; zero: not measured.
    std::chrono::seconds endsWithin{0};
};

// Walks the steps from the event loop, whichever loop runs.
class Driver {
public:
    Driver(OrvaneProgram& program, const std::vector<Step>& steps)
        : program_(program), steps_(steps) {
        timer_.setInterval(kStep);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
        started_ = std::chrono::steady_clock::now();
    }

    bool done() const { return next_ == steps_.size(); }
    // Read from other threads: the last step has acted.
    bool finished() const { return finished_; }
    // When the last step began to act.
    std::chrono::steady_clock::time_point lastActed() const { return lastActed_; }

private:
    void look() {
        if (done()) {
            timer_.stop();
            return;
        }
        if (std::chrono::steady_clock::now() - started_ > kStateDeadline) {
            ADD_FAILURE() << "step " << next_ << " never reached; ending the program";
            next_ = steps_.size();
            raiseSignal(SIGTERM);
            return;
        }
        const Step& step = steps_[next_];
        if (!step.reached(program_)) {
            return;
        }
        ++next_;
        // Its own turn of the loop: a dialog it opens must not stop the timer.
        QTimer::singleShot(0, [this, &step, last = done()] {
            if (last) {
                lastActed_ = std::chrono::steady_clock::now();
            }
            step.act(program_);
            finished_ = last;
        });
    }

    OrvaneProgram& program_;
    const std::vector<Step>& steps_;
    QTimer timer_;
    std::size_t next_ = 0;
    std::atomic<bool> finished_{false};
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastActed_;
};

// Counts the main window's showing once the program has been told to end.
class ShownAfterTheEnd : public QObject {
public:
    explicit ShownAfterTheEnd(const Driver& driver) : driver_(driver) {
        qApp->installEventFilter(this);
    }
    ~ShownAfterTheEnd() override { qApp->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && driver_.done() &&
            dynamic_cast<DMUI_CMessageLegendFrame*>(watched) != nullptr) {
            ++count;
        }
        return false;
    }

private:
    const Driver& driver_;
};

// Ends the test process when the program hangs, after killing the run's
// processes, so that a hang is a failure and leaves nothing behind.
class Watchdog {
public:
    explicit Watchdog(const TaggedProcesses& tagged)
        : thread_([this, &tagged] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, kStateDeadline + kEndDeadline, [this] { return over_; })) {
                  std::fprintf(stderr, "the program did not end; its processes are killed\n");
                  tagged.killAll();
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool over_ = false;
    std::thread thread_;
};

class OrvaneStopTest : public ::testing::TestWithParam<Case> {};

TEST_P(OrvaneStopTest, TheSystemEndsInOrderAndLeavesNoProcess) {
    const Case& c = GetParam();
    RunFolders run(c.server);
    int exitCode = 0;
    std::chrono::steady_clock::time_point endedAt;
    {
        Watchdog watchdog(run.tagged());
        TerminationSignal termination;
        OrvaneProgram program(frameOptions());
        Driver driver(program, c.steps);
        ShownAfterTheEnd shown(driver);
        std::atomic<bool> ended{false};
        std::thread interrupter;
        if (c.signalsKeepComing) {
            interrupter = std::thread([&] {
                while (!driver.finished() && !ended) {
                    std::this_thread::sleep_for(kStep);
                }
                while (!ended) {
                    raiseSignal(SIGINT);
                    std::this_thread::sleep_for(100ms);
                }
            });
        }
        exitCode = program.app().run({});
        endedAt = driver.lastActed();
        ended = true;
        if (interrupter.joinable()) {
            interrupter.join();
        }
        EXPECT_TRUE(driver.done()) << "the program ended before the state was reached";
        EXPECT_EQ(shown.count, 0) << "the main window showed while the program ended";
    }
    EXPECT_EQ(exitCode, CActiveWindowApp::kExitCode);
    if (c.endsWithin.count() > 0) {
        // The program has ended; that no process of the run is left, the
        // data server among them, is checked below.
        EXPECT_LT(std::chrono::steady_clock::now() - endedAt, c.endsWithin)
            << "the system took too long to end";
    }
    if (c.serverLeft) {
        // Without the helper nobody stops the server; it is this test's to end.
        for (const pid_t pid : run.tagged().find()) {
            const auto program = process::programOf(pid);
            EXPECT_NE(program ? program->filename().string() : "", kHelperProgramName);
        }
        run.tagged().killAll();
        EXPECT_TRUE(run.tagged().waitUntilGone(kEndDeadline));
    }
    EXPECT_EQ(run.tagged().find(), std::vector<pid_t>{}) << "processes of the run are left";
    run.tagged().killAll();
}

const std::vector<Case> kCases = {
    {"HiddenWaitingForTheServer", Server::slowSetUp, {endWith([](OrvaneProgram& p) {
         return p.frame() != nullptr && p.frame()->hiddenUntilServerReady();
     })}},
    {"WaitingDialogOpen", Server::lateSetUp, {endWith([](OrvaneProgram& p) {
         return dynamic_cast<DMUI_CConnectDlg*>(modal()) != nullptr &&
                p.frame()->hiddenUntilServerReady();
     })}},
    {"MainWindowUp", Server::setUp, {endWith(mainWindowUp)}},
    {"MainWindowUpOnCtrlC", Server::setUp, {endWith(mainWindowUp, SIGINT)}},
    {"MainWindowClosed",
     Server::setUp,
     {{mainWindowUp, [](OrvaneProgram& p) { p.frame()->close(); }}}},
    {"WizardShowing", Server::firstRun, {endWith([](OrvaneProgram&) {
         return shownWizard() != nullptr;
     })}},
    {"WizardAskingWhetherToLeave",
     Server::firstRun,
     {{[](OrvaneProgram&) { return shownWizard() != nullptr; },
       [](OrvaneProgram&) { shownWizard()->reject(); }},
      endWith([](OrvaneProgram&) { return qobject_cast<QMessageBox*>(modal()) != nullptr; })}},
    {"OptionsDialogOpen",
     Server::setUp,
     {{mainWindowUp, [](OrvaneProgram& p) { p.frame()->onOptions(); }},
      endWith([](OrvaneProgram&) { return dynamic_cast<DMUI_COptionsDlg*>(modal()) != nullptr; })}},
    {"LegendBeingFetched",
     Server::setUp,
     {{mainWindowUp,
       [](OrvaneProgram& p) {
           auto noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance());
           noun->setURL(u"file:///home/ann/budget.xls");
           noun->setName(u"budget.xls");
           p.frame()->activateNoun(noun.get(), true);
           raiseSignal(SIGTERM);
       }}}},
    // Anyone who can send the user mail can make its subject a megabyte
    // long: the window, with that message in view, still ends at once.
    {"AMessageWithAHugeSubjectInView",
     Server::setUp,
     {{mainWindowUp,
       [](OrvaneProgram& p) {
           auto active = vestrel::Ref<BaseNoun>::adopt(new FileInstance());
           active->setURL(u"file:///home/ann/budget.xls");
           active->setName(u"budget.xls");
           std::u16string subject;
           while (subject.size() < (1u << 20)) {
               subject += u"Quarterly budget review ";
           }
           auto huge = vestrel::Ref<BaseNoun>::adopt(new Message());
           huge->setURL(u"outlook:/inbox/huge");
           huge->setName(subject);
           auto relation =
               vestrel::Ref<BaseRelation>::adopt(new HasRendition(active.get(), huge.get()));
           ASSERT_EQ(p.frame()->proxy()->establishRelationship(relation.get()), nullptr);
           p.frame()->activateNoun(active.get(), true);
       }},
      {[](OrvaneProgram& p) {
           return p.frame()->singlePane(kMessageLegend)->pane().list()->itemCount() == 1;
       },
       [](OrvaneProgram& p) {
           // Painted with the row in view, then told to end.
           p.frame()->grab();
           raiseSignal(SIGTERM);
       }}}},
    {"SignalsKeepComingWhileItEnds", Server::setUp, {endWith(mainWindowUp, SIGINT)}, true},
    {"HelperKilledFromOutside",
     Server::setUp,
     {{mainWindowUp,
       [](OrvaneProgram&) {
           const auto helper = static_cast<pid_t>(helperProcess());
           ASSERT_NE(helper, 0);
           ::kill(helper, SIGKILL);
           EXPECT_TRUE(process::waitForProcessEnd(helper, kEndDeadline));
       }},
      endWith([](OrvaneProgram&) { return helperProcess() == 0; })},
     false,
     true},
    // A helper that takes no signal (stopped, hung): the program does not
    // wait for it long; it ends it and stops the data server itself.
    {"HelperStopped",
     Server::setUp,
     {{mainWindowUp,
       [](OrvaneProgram&) {
           const auto helper = static_cast<pid_t>(helperProcess());
           ASSERT_NE(helper, 0);
           ASSERT_EQ(::kill(helper, SIGSTOP), 0);
       }},
      endWith([](OrvaneProgram&) {
          const auto helper = static_cast<pid_t>(helperProcess());
          std::ifstream stat("/proc/" + std::to_string(helper) + "/stat");
          std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
          const auto close = text.rfind(')');
          return close != std::string::npos && text.compare(close, 4, ") T ") == 0;
      })},
     false,
     false,
     std::chrono::seconds(10)},
};

INSTANTIATE_TEST_SUITE_P(States, OrvaneStopTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The desktop as a test sees it: xdg-open on PATH hands the file to an
// "editor" that stays open, as the user's programs do, and writes down its
// process. Neither carries the run's tag unless the system passes on its
// own variables.
class UserDesktop {
public:
    explicit UserDesktop(const fs::path& folder)
        : bin_(folder / "desktop-bin"),
          path_("PATH", (bin_.string() + ":" + std::getenv("PATH")).c_str()) {
        fs::create_directories(bin_);
        std::ofstream(bin_ / "xdg-open")
            << "#!/bin/sh\n\"$0.editor\" \"$1\" </dev/null >/dev/null 2>&1 &\nexit 0\n";
        std::ofstream(bin_ / "xdg-open.editor")
            << "#!/bin/sh\necho $$ > '" << record().string() << ".tmp'\nmv '" << record().string()
            << ".tmp' '" << record().string() << "'\nexec sleep 600\n";
        fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
        fs::permissions(bin_ / "xdg-open.editor", fs::perms::owner_all);
    }
    ~UserDesktop() {
        // The test's own editor, by the process it wrote down.
        if (const pid_t pid = editor(); pid > 0) {
            ::kill(pid, SIGKILL);
            (void)process::waitForProcessEnd(pid, kEndDeadline);
            process::reapEndedChildren();
        }
    }

    fs::path record() const { return bin_ / "editor.pid"; }
    pid_t editor() const {
        std::ifstream in(record());
        pid_t pid = 0;
        return in >> pid ? pid : 0;
    }
    bool editorRuns() const {
        const pid_t pid = editor();
        return pid > 0 && process::programOf(pid).has_value() &&
               !process::waitForProcessEnd(pid, 0ms);
    }
    fs::path editorFolder() const {
        std::error_code error;
        return fs::read_symlink("/proc/" + std::to_string(editor()) + "/cwd", error);
    }

private:
    fs::path bin_;
    ScopedVariable path_;
};

// Opens a file through the server as a double-click in the legend does.
void openThroughTheServer(OrvaneProgram& program, const fs::path& file) {
    std::ofstream(file) << "plans\n";
    auto noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance());
    noun->setURL(u"file://" + file.u16string());
    noun->setName(file.filename().u16string());
    (void)noun->setStringProperty("Path", file.u16string());
    VovavAroziProxy* proxy = program.frame()->proxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->addNoun(noun.get(), false), nullptr);
    EXPECT_EQ(proxy->openNoun(noun.get()), nullptr);
}

struct OpenedCase {
    const char* name;
    std::function<void(OrvaneProgram&)> end;
};

class OpenedProgramTest : public ::testing::TestWithParam<OpenedCase> {};

// What the user opened through the system is theirs: closing the program or
// a signal to it ends the system, but never the program the user opened,
// which runs in the user's home folder; nothing of the system is left.
TEST_P(OpenedProgramTest, OutlivesTheSystemAndRunsInTheUsersHome) {
    RunFolders run(Server::setUp);
    UserDesktop desktop(run.folder());
    const std::vector<Step> steps = {
        {mainWindowUp,
         [&](OrvaneProgram& p) { openThroughTheServer(p, run.home() / "plans.txt"); }},
        {[&](OrvaneProgram&) { return desktop.editorRuns(); }, GetParam().end},
    };
    {
        Watchdog watchdog(run.tagged());
        TerminationSignal termination;
        OrvaneProgram program(frameOptions());
        Driver driver(program, steps);
        EXPECT_EQ(program.app().run({}), CActiveWindowApp::kExitCode);
        EXPECT_TRUE(driver.done()) << "the program ended before the file was open";
    }
    EXPECT_TRUE(run.tagged().waitUntilGone(kEndDeadline)) << "processes of the run are left";
    EXPECT_TRUE(desktop.editorRuns()) << "the user's program was ended with the system";
    EXPECT_EQ(desktop.editorFolder(), fs::canonical(run.home()));
    run.tagged().killAll();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OpenedProgramTest,
    ::testing::Values(OpenedCase{"MainWindowClosed", [](OrvaneProgram& p) { p.frame()->close(); }},
                      OpenedCase{"Sigterm", [](OrvaneProgram&) { raiseSignal(SIGTERM); }},
                      OpenedCase{"Sigint", [](OrvaneProgram&) { raiseSignal(SIGINT); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A client of the run's data server, as any other program of the user.
vestrel::Ref<VovavAroziRPCProxy> serverOf(const RunFolders& run) {
    auto proxy = vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    EXPECT_EQ(proxy->attachToInterface(localServerUrl(run.port()).c_str()), nullptr);
    return proxy;
}

// A signal taken while the wizard shows ends every loop before the main one
// has run, and the main loop, which would clear that ending at its start and
// at its end, never runs: a later program in this process would find its
// dialogs ended at once. One turn of the main loop clears it, as the next
// program's start would in a process of its own.
void clearEndedLoops() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

// Runs the program of a first run until the wizard shows, then `act`, then
// ends it with a signal.
void whileTheWizardShows(RunFolders& run, const std::function<void()>& act) {
    clearEndedLoops();
    const std::vector<Step> steps = {endWith([&](OrvaneProgram&) {
        if (shownWizard() == nullptr) {
            return false;
        }
        act();
        return true;
    })};
    Watchdog watchdog(run.tagged());
    TerminationSignal termination;
    OrvaneProgram program(frameOptions());
    Driver driver(program, steps);
    EXPECT_EQ(program.app().run({}), CActiveWindowApp::kExitCode);
    EXPECT_TRUE(driver.done()) << "the wizard never showed";
    EXPECT_TRUE(run.tagged().waitUntilGone(kEndDeadline)) << "processes of the run are left";
    run.tagged().killAll();
}

fs::perms modeOf(const fs::path& path) {
    return fs::symlink_status(path).permissions();
}

// Two users of one build: what the first one's data server keeps (here a
// gathering marked complete, which would spare the wizard, and a file) is in
// that user's own folders, private, and never the second one's, who gets a
// first run of their own with an empty store. The build's server home holds
// nothing of either.
TEST(TwoUsersOfOneBuild, EachGetsTheirOwnFirstRunAndStore) {
    auto noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance());
    noun->setURL(u"file:///home/first/only-mine.txt");
    noun->setName(u"only-mine.txt");
    (void)noun->setStringProperty("Path", u"/home/first/only-mine.txt");
    {
        RunFolders first(Server::firstRun);
        whileTheWizardShows(first, [&] {
            auto server = serverOf(first);
            vestrel::PropertyValue complete;
            complete.setBool(true);
            EXPECT_EQ(server->setAgentProperty(u"agent:outlook", u"TrollComplete", complete),
                      nullptr);
            EXPECT_EQ(server->addNoun(noun.get(), false), nullptr);
            server->detach(false);
        });
        const auto data = first.folder() / "data" / "orvane";
        const auto state = first.folder() / "state" / "orvane";
        for (const auto& folder : {data, state}) {
            EXPECT_EQ(modeOf(folder), fs::perms::owner_all) << folder;
        }
        for (const auto& file :
             {data / "orvane.db", state / "standin.log", state / "startup.log"}) {
            EXPECT_EQ(modeOf(file), fs::perms::owner_read | fs::perms::owner_write) << file;
        }
    }
    RunFolders second(Server::firstRun);
    whileTheWizardShows(second, [&] {
        auto server = serverOf(second);
        bool exists = true;
        EXPECT_EQ(server->doesNounExist(noun.get(), exists), nullptr);
        EXPECT_FALSE(exists) << "the first user's file is in the second one's store";
        server->detach(false);
    });
    // The program's own files are in bin/, lib/ and res/; nothing else is a file there.
    const fs::path serverHome = fs::path(ORVANE_PROGRAM_FOLDER) / "server-home";
    std::vector<fs::path> userFiles;
    for (const auto& entry : fs::recursive_directory_iterator(serverHome)) {
        const auto top = *entry.path().lexically_relative(serverHome).begin();
        if (entry.is_regular_file() && top != "bin" && top != "lib" && top != "res") {
            userFiles.push_back(entry.path());
        }
    }
    EXPECT_EQ(userFiles, std::vector<fs::path>{});
}

// The program as the user starts it: its own main, a signal from outside.
TEST(OrvaneProgramEnd, ASignalEndsTheProgramTheHelperAndTheServer) {
    for (const int signal : {SIGTERM, SIGINT}) {
        RunFolders run(Server::setUp);
        process::SpawnOptions options;
        options.readinessSignal = true;
        process::Process orvane;
        ASSERT_FALSE(process::Process::spawn(ORVANE_PROGRAM, {}, options, orvane));
        ASSERT_EQ(orvane.waitUntilIdle(kStateDeadline), process::IdleResult::idle);
        // The helper is up once its window is; the server once it answers
        // the helper, which then lets the frame show.
        vestrel::testing::eventually([&] { return run.tagged().find().size() >= 3; },
                                     kStateDeadline, vestrel::testing::Rest{kStep});
        EXPECT_EQ(run.tagged().find().size(), 3u) << "the helper or the server never came up";
        ::kill(orvane.id(), signal);
        const auto status = orvane.waitFor(kEndDeadline);
        ASSERT_TRUE(status) << "the program did not end";
        EXPECT_EQ(*status, (process::ExitStatus{false, CActiveWindowApp::kExitCode}));
        EXPECT_EQ(run.tagged().find(), std::vector<pid_t>{}) << "processes of the run are left";
        run.tagged().killAll();
    }
}

} // namespace
} // namespace orvane::app
