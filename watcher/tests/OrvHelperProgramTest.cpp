// orvhelper as a real process in a layout of its own: a server home beside
// it whose startup is either a script that writes down how it was called or
// a copy of the real launcher with the stand-in data server.

#include "BuiltServer.h"
#include "OrvHelperFixture.h"
#include "StandInProxyFixture.h"
#include "TaggedProcesses.h"
#include "XDisplay.h"
#include "orvane/watchrecords/CopyDataRecords.h"
#include "orvane/watchrecords/HookMessages.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <orvane/model/FileInstance.h>
#include <orvane/platform/http/ServerSocket.h>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/process/ProcessTable.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher {
namespace {

using platform::desktop::testing::windowIn;
using platform::desktop::testing::XDisplay;

// On an X display every report reaches the part that follows it: the mail
// client's item, a desktop icon, the shell's open and a viewer's file open,
// the last two once a window of the program that opened the file is active.
TEST_F(OrvHelperProgramTest, OnADisplayEveryReportReachesItsObserver) {
    XDisplay display;
    const fs::path home = layout_.folder().path() / "home";
    fs::create_directories(home / "Desktop");
    fs::create_directories(home / "Documents");
    const auto plan = home / "Desktop" / "Plan.odt";
    const auto notes = home / "Documents" / "Notes.txt";
    const auto report = home / "Documents" / "Report.pdf";
    for (const auto& file : {plan, notes, report}) {
        std::ofstream(file) << "x";
    }
    auto watcher = startOnDisplay(display);
    const winmsg::Hwnd hwnd = winmsg::findWindow(kWatcherClassName);
    ASSERT_NE(hwnd, 0u);
    auto programs = display.client(X11_WINDOW_PROGRAM);

    const auto text = [](const fs::path& path) {
        return vestrel::fromNarrow(path.string(), vestrel::kEncodingUtf8);
    };
    ItemRecord mail;
    mail.state = ItemRecord::kSavedItem;
    mail.classOrWindow = ItemRecord::kMailMessage;
    mail.entryId = u"00AB12";
    mail.subject = u"Quarterly figures";
    FileOpenRecord opened;
    opened.processId = static_cast<std::uint32_t>(programs.pid());
    opened.time = 134'100'000'000'000'000ULL;
    opened.path = text(report);

    const auto bericht = home / "Documents" / "Bericht.odt";
    std::ofstream(bericht) << "x";
    // The desktop's recently-used list, as an editor leaves it: the entry
    // names the program that wrote it, here the one of the windows.
    const auto memo = home / "Documents" / "Memo.txt";
    std::ofstream(memo) << "x";
    const auto editor = fs::path(X11_WINDOW_PROGRAM).filename().string();
    std::ofstream(layout_.folder().path() / "data" / "recently-used.xbel")
        << "<?xml version=\"1.0\"?><xbel version=\"1.0\" "
           "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"><bookmark "
           "href=\"file://"
        << memo.string()
        << "\" added=\"2026-12-14T10:00:00Z\" modified=\"2026-12-14T10:00:00Z\" "
           "visited=\"2026-12-14T10:00:00Z\"><info><metadata "
           "owner=\"http://freedesktop.org\"><bookmark:applications><bookmark:application name=\""
        << editor << "\" exec=\"&apos;" << editor
        << " %u&apos;\" modified=\"2026-12-14T10:00:00Z\" "
           "count=\"1\"/></bookmark:applications></metadata></info></bookmark></xbel>\n";
    struct Case {
        const char* what;
        std::uint32_t kind; // 0: nothing sent
        Bytes block;
        std::string opens;  // a file the programs' process opens first
        std::string window; // a window to activate afterwards, if any
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"mail item", 0x08, encodeItemRecord(mail), "", "", "URL", "00AB12"},
        {"desktop icon", 0x40, encodeTextBlock(u"Plan.odt"), "", "", "Path", plan.string()},
        {"shell open", 0x20, encodeTextBlock(text(notes)), "",
         "window editor Gedit Notes.txt - gedit", "Path", notes.string()},
        {"viewer's file open", 0x80, encodeFileOpenRecord(opened), "",
         "window viewer Evince Report.pdf", "Path", report.string()},
        {"a file the window's process holds open",
         0,
         {},
         bericht.string(),
         "window writer libreoffice-writer Bericht.odt - LibreOffice Writer",
         "Path",
         bericht.string()},
        {"a file of the desktop's recently-used list",
         0,
         {},
         "",
         "window memo Mousepad Memo.txt - Mousepad",
         "Path",
         memo.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = activeFields(c.key).size();
        if (c.kind != 0) {
            EXPECT_EQ(winmsg::sendCopyData(hwnd, 0, c.kind, c.block).value, 1);
        }
        if (!c.opens.empty()) {
            ASSERT_EQ(programs.ask("open " + c.opens), "ok");
        }
        if (!c.window.empty()) {
            const auto window = windowIn(programs.ask(c.window));
            ASSERT_NE(window, 0u);
            ASSERT_TRUE(display.activate(window));
        }
        EXPECT_TRUE(eventually([&] {
            const auto values = activeFields(c.key);
            return values.size() > before && values.back().find(c.expected) != std::string::npos;
        })) << ::testing::PrintToString(activeFields(c.key));
    }
    watcher.terminate();
}

// The active document follows the person's work: from one program's window
// to another's and back, and along a window whose title comes to name
// another document its program has open, whether the window is in front when
// its title changes or comes to the front later. Each step announces its
// document once and nothing else.
TEST_F(OrvHelperProgramTest, OnADisplayTheActiveDocumentFollowsSwitchesAndTitles) {
    XDisplay display;
    const fs::path documents = layout_.folder().path() / "home" / "Documents";
    fs::create_directories(documents);
    const auto budget = documents / "Budget.odt", minutes = documents / "Minutes.odt";
    const auto notes = documents / "Notes.txt", todo = documents / "Todo.txt";
    for (const auto& file : {budget, minutes, notes, todo}) {
        std::ofstream(file) << "x";
    }
    auto watcher = startOnDisplay(display);
    auto office = display.client(X11_WINDOW_PROGRAM);
    auto editor = display.client(X11_WINDOW_PROGRAM);
    for (const auto& file : {budget, minutes}) {
        ASSERT_EQ(office.ask("open " + file.string()), "ok");
    }
    for (const auto& file : {notes, todo}) {
        ASSERT_EQ(editor.ask("open " + file.string()), "ok");
    }
    // Windows are mapped by the steps: the window manager may bring a new
    // window to the front by itself.
    std::map<std::string, std::uint32_t> windows;
    struct Step {
        const char* what;
        platform::desktop::testing::Child* program; // told the command first, if any
        std::string command;
        const char* activate; // a window's name; nullptr: none
        fs::path expected;
    };
    const Step steps[] = {
        {"the writer's document", &office,
         "window writer libreoffice-writer Budget.odt - LibreOffice Writer", "writer", budget},
        {"a switch to the editor", &editor, "window gedit Gedit Notes.txt - gedit", "gedit", notes},
        {"back to the writer", nullptr, "", "writer", budget},
        {"the writer's title names its other document", &office,
         "title writer Minutes.odt - LibreOffice Writer", nullptr, minutes},
        {"the editor, retitled while behind the writer", &editor, "title gedit Todo.txt - gedit",
         "gedit", todo},
        {"back to the writer's other document", nullptr, "", "writer", minutes},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = activeFields("Path").size();
        if (step.program != nullptr) {
            const auto answer = step.program->ask(step.command);
            ASSERT_TRUE(answer.starts_with("ok")) << answer;
            if (const auto window = windowIn(answer); window != 0) {
                windows[step.activate] = window;
            }
        }
        if (step.activate != nullptr) {
            ASSERT_TRUE(display.activate(windows.at(step.activate)));
        }
        const auto announced = [&] {
            const auto paths = activeFields("Path");
            return std::vector<std::string>(paths.begin() + static_cast<std::ptrdiff_t>(before),
                                            paths.end());
        };
        EXPECT_TRUE(eventually([&] { return !announced().empty(); }));
        EXPECT_EQ(announced(), std::vector<std::string>{step.expected.string()});
    }
    watcher.terminate();
}

// A window that is gone by the time the watcher reads it (the watcher is
// held still while the window is mapped, activated and destroyed) leaves
// nothing behind: nothing of it is announced, and the watcher lives on to
// announce the next document window as ever.
TEST_F(OrvHelperProgramTest, OnADisplayAWindowThatVanishesMidReadChangesNothing) {
    XDisplay display;
    const fs::path documents = layout_.folder().path() / "home" / "Documents";
    fs::create_directories(documents);
    const auto kept = documents / "Kept.odt", gone = documents / "Gone.odt";
    const auto next = documents / "Next.odt";
    for (const auto& file : {kept, gone, next}) {
        std::ofstream(file) << "x";
    }
    auto watcher = startOnDisplay(display);
    auto program = display.client(X11_WINDOW_PROGRAM);
    for (const auto& file : {kept, gone, next}) {
        ASSERT_EQ(program.ask("open " + file.string()), "ok");
    }
    const auto window = [&](const char* name, const fs::path& file) {
        return windowIn(program.ask(std::string("window ") + name + " libreoffice-writer " +
                                    file.filename().string() + " - LibreOffice Writer"));
    };
    ASSERT_TRUE(display.activate(window("kept", kept)));
    ASSERT_TRUE(eventually([&] {
        const auto paths = activeFields("Path");
        return !paths.empty() && paths.back() == kept.string();
    }));
    const auto before = activeFields("Path").size();

    {
        ASSERT_EQ(::kill(watcher.id(), SIGSTOP), 0);
        // Whatever fails below, the watcher runs again to be ended.
        const std::unique_ptr<void, void (*)(void*)> resume(&watcher, [](void* held) {
            ::kill(static_cast<process::Process*>(held)->id(), SIGCONT);
        });
        const auto vanishing = window("gone", gone);
        ASSERT_NE(vanishing, 0u);
        ASSERT_TRUE(display.activate(vanishing));
        ASSERT_EQ(program.ask("destroy gone"), "ok");
    }
    ASSERT_TRUE(display.activate(window("next", next)));
    EXPECT_TRUE(eventually([&] {
        const auto paths = activeFields("Path");
        return paths.size() > before && paths.back() == next.string();
    })) << ::testing::PrintToString(activeFields("Path"));
    const auto paths = activeFields("Path");
    EXPECT_EQ(std::count(paths.begin(), paths.end(), gone.string()), 0)
        << ::testing::PrintToString(paths);
    EXPECT_EQ(watcher.terminate(kDeadline), (process::ExitStatus{false, 0}));
}

// A window that claims another program's process (_NET_WM_PID) and is titled
// after a file that program holds open does not make that file active: the
// window's process is the one the X server speaks with, and that one holds
// no such file, so the watcher finds none (it says so with ORVANE_DEBUG). A
// window of the program itself then shows the watcher went on.
TEST_F(OrvHelperProgramTest, OnADisplayAWindowClaimingAnotherProcessGetsNoneOfItsFiles) {
    XDisplay display;
    const fs::path documents = layout_.folder().path() / "home" / "Documents";
    fs::create_directories(documents);
    const auto secret = documents / "secret-plan.txt", next = documents / "Next.txt";
    for (const auto& file : {secret, next}) {
        std::ofstream(file) << "x";
    }
    // The watcher's standard error goes to a file the test reads.
    const auto log = layout_.folder().path() / "orvhelper.log";
    const ScopedVariable debug("ORVANE_DEBUG", "1");
    const int saved = ::dup(STDERR_FILENO);
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(logFd, 0);
    ::dup2(logFd, STDERR_FILENO);
    auto watcher = startOnDisplay(display);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(logFd);
    const auto logged = [&](const std::string& text) {
        std::ifstream in(log);
        const std::string all{std::istreambuf_iterator<char>(in), {}};
        return all.find(text) != std::string::npos;
    };

    auto editor = display.client(X11_WINDOW_PROGRAM);
    auto spoofer = display.client(X11_WINDOW_PROGRAM);
    ASSERT_EQ(editor.ask("open " + secret.string()), "ok");
    ASSERT_EQ(editor.ask("open " + next.string()), "ok");
    const auto spoof = windowIn(spoofer.ask("claim spoof Gedit " + std::to_string(editor.pid()) +
                                            " secret-plan.txt - gedit"));
    ASSERT_NE(spoof, 0u);
    ASSERT_TRUE(display.activate(spoof));
    EXPECT_TRUE(eventually([&] {
        return logged("no file found for the document \"secret-plan.txt\"") ||
               !activeFields("Path").empty();
    }));
    const auto own = windowIn(editor.ask("window own Gedit Next.txt - gedit"));
    ASSERT_NE(own, 0u);
    ASSERT_TRUE(display.activate(own));
    EXPECT_TRUE(eventually([&] {
        const auto paths = activeFields("Path");
        return !paths.empty() && paths.back() == next.string();
    })) << ::testing::PrintToString(activeFields("Path"));
    const auto paths = activeFields("Path");
    EXPECT_EQ(std::count(paths.begin(), paths.end(), secret.string()), 0)
        << ::testing::PrintToString(paths);
    EXPECT_EQ(watcher.terminate(kDeadline), (process::ExitStatus{false, 0}));
}

// A document saved through one of its program's dialogs: the program writes
// the new file below the home folder and keeps it open, or titles its window
// after it. The server learns the new file is the document's revision, or
// its rendition in another format; a copy saved aside ("Save a Copy") leaves
// the document as it was and relates nothing. Each case is its own program
// with its own document, all on one running watcher.
TEST_F(OrvHelperProgramTest, OnADisplayASaveDialogRelatesTheSavedFileToItsDocument) {
    XDisplay display;
    const fs::path documents = layout_.folder().path() / "home" / "Documents";
    struct Case {
        const char* what;
        const char* dialog;
        const char* saved;
        bool held;            // the program keeps the saved file open
        bool retitled;        // the window is titled after the saved file
        const char* relation; // nullptr: none
    };
    const Case cases[] = {
        {"saved as a new name, retitled", "Save As", "Plan-v2.odt", false, true, "Revision"},
        {"saved as a new name, held open", "Save As", "Plan-v3.odt", true, false, "Revision"},
        {"saved in another format", "Save As", "Plan.docx", false, true, "Rendition"},
        {"a copy saved aside", "Save a Copy", "Plan-copy.odt", true, false, nullptr},
        // Last: its relation shows that the copy above related nothing.
        {"saved again in another format, held open", "Save As", "Plan.pdf", true, false,
         "Rendition"},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        fs::create_directories(documents / std::to_string(row));
    }
    auto watcher = startOnDisplay(display);
    std::vector<std::string> expected;
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = documents / std::to_string(row++);
        const auto plan = folder / "Plan.odt", saved = folder / c.saved;
        std::ofstream(plan) << "x";
        auto program = display.client(X11_WINDOW_PROGRAM);
        ASSERT_EQ(program.ask("open " + plan.string()), "ok");
        const auto writer =
            windowIn(program.ask("window writer libreoffice-writer Plan.odt - LibreOffice Writer"));
        ASSERT_TRUE(display.activate(writer));
        ASSERT_TRUE(eventually([&] {
            const auto paths = activeFields("Path");
            return !paths.empty() && paths.back() == plan.string();
        }));
        const auto dialog = windowIn(program.ask(std::string("dialog save writer ") + c.dialog));
        ASSERT_NE(dialog, 0u);
        ASSERT_TRUE(display.activate(dialog));
        // The document is announced again once its window is active after
        // the dialog: by then the watcher has seen the dialog come and go.
        const auto announced = activeFields("Path").size();
        ASSERT_EQ(program.ask("destroy save"), "ok");
        ASSERT_TRUE(display.activate(writer));
        ASSERT_TRUE(eventually([&] { return activeFields("Path").size() > announced; }));

        ASSERT_EQ(program.ask((c.held ? "hold " : "create ") + saved.string()), "ok");
        if (c.retitled) {
            ASSERT_EQ(program.ask(std::string("title writer ") + c.saved + " - LibreOffice Writer"),
                      "ok");
        }
        if (c.relation != nullptr) {
            expected.push_back(std::string(c.relation) + " " + fileUrl(plan) + " " +
                               fileUrl(saved));
            EXPECT_TRUE(eventually([&] { return relations().size() >= expected.size(); }));
            EXPECT_EQ(relations(), expected);
        }
    }
    watcher.terminate();
}

// Mail is no document. A message delivered into the home's Maildir, taken
// in and flagged as seen by Debian's mail programs (mblaze's mdeliver, minc
// and mflag: tmp to new, new to cur, a rename in cur), and the files a store
// of the user's mail profiles keeps beside its mail reach the server as
// nothing; the document renamed after them is the one change it hears of.
TEST_F(OrvHelperProgramTest, MailDeliveredAndFlaggedInTheHomeIsNoDocument) {
    for (const char* program : {"mdeliver", "minc", "mflag"}) {
        ASSERT_EQ(::access(("/usr/bin/" + std::string(program)).c_str(), X_OK), 0)
            << program << " is missing: scripts/setup.sh installs scripts/packages.txt";
    }
    layout_.scriptedStartup();
    const fs::path maildir = layout_.home() / "Mail";
    const fs::path store = layout_.home() / "Stores" / "Work";
    for (const auto& box : {maildir, store}) {
        for (const char* sub : {"cur", "new", "tmp"}) {
            fs::create_directories(box / sub);
        }
    }
    const fs::path documents = layout_.home() / "Documents";
    fs::create_directories(documents);
    std::ofstream(documents / "draft.txt") << "x";
    const fs::path message = layout_.folder().path() / "message.txt";
    std::ofstream(message) << "From: Ann <ann@example.org>\nSubject: Minutes\n\nSee you.\n";
    fs::create_directories(layout_.folder().path() / "config" / "orvane");
    std::ofstream(layout_.folder().path() / "config" / "orvane" / "mail-profiles.conf")
        << "[Work]\ndefault = yes\nstore Work mail = " << store.string() << "\n";
    auto watcher = startWatcher(layout_, layout_.environment(port()));

    const char* mailPrograms = "for box in \"$1\" \"$2\"; do\n"
                               "  mdeliver \"$box\" < \"$3\" && minc \"$box\" > /dev/null &&\n"
                               "  for m in \"$box\"/cur/*; do mflag -S \"$m\" > /dev/null; done\n"
                               "done &&\n"
                               "printf 1 > \"$2/dovecot-uidlist.lock\" &&\n"
                               "mv \"$2/dovecot-uidlist.lock\" \"$2/dovecot-uidlist\"";
    process::SpawnOptions options;
    options.environment = layout_.environment(port());
    process::Process mail;
    ASSERT_FALSE(process::Process::spawn(
        "/bin/sh", {"-c", mailPrograms, "sh", maildir.string(), store.string(), message.string()},
        options, mail));
    ASSERT_EQ(mail.waitFor(kDeadline), (process::ExitStatus{false, 0}));
    std::size_t flagged = 0;
    for (const auto& box : {maildir, store}) {
        for (const auto& entry : fs::directory_iterator(box / "cur")) {
            flagged += entry.path().filename().string().ends_with(":2,S") ? 1 : 0;
        }
    }
    ASSERT_EQ(flagged, 2u) << "the mail programs did not flag the delivered messages";

    fs::rename(documents / "draft.txt", documents / "draft v2.txt");
    const char* modify = "VovavAroziRPCInterface.modifyNoun";
    ASSERT_TRUE(eventually([&] { return calls(modify) >= 1; }));
    const auto renamed = loggedParams(modify);
    ASSERT_EQ(renamed.size(), 1u);
    XmlRpcEnv env;
    const char* from = nullptr;
    xmlrpc_decompose_value(env.get(), renamed[0].get(), "(s*)", &from);
    EXPECT_EQ(std::string(from != nullptr ? from : "?"), fileUrl(documents / "draft.txt"));
    std::free(const_cast<char*>(from));
    for (const char* method :
         {"VovavAroziRPCInterface.addNoun", "VovavAroziRPCInterface.moveNounToTrash",
          "VovavAroziRPCInterface.establishRelation", kSetActive}) {
        EXPECT_EQ(calls(method), 0) << method;
    }
    watcher.terminate();
}

TEST_F(OrvHelperProgramTest, OneWatcherServesCopyDataInOrderAndDropsMalformedBlocks) {
    layout_.scriptedStartup();
    auto watcher = startWatcher(layout_, layout_.environment(port()));
    const winmsg::Hwnd hwnd = winmsg::findWindow(kWatcherClassName);
    ASSERT_NE(hwnd, 0u);

    // A second copy ends at once, leaving the first alone.
    process::Process second;
    process::SpawnOptions options;
    options.environment = layout_.environment(port());
    ASSERT_FALSE(process::Process::spawn(layout_.program(), {}, options, second));
    EXPECT_EQ(second.waitFor(kDeadline), (process::ExitStatus{false, 0}));
    EXPECT_EQ(winmsg::findWindow(kWatcherClassName), hwnd);

    EXPECT_EQ(sendName(hwnd, u"First").value, 1);
    const std::byte unterminated[] = {std::byte{'x'}, std::byte{0}};
    EXPECT_EQ(winmsg::sendCopyData(hwnd, 0, 0x10, unterminated).value, 1);
    EXPECT_EQ(sendName(hwnd, u"Second").value, 1);
    EXPECT_TRUE(eventually([&] { return activeNames().size() >= 2; }));
    EXPECT_EQ(activeNames(), (std::vector<std::string>{"First", "Second"}));

    watcher.terminate();
    EXPECT_EQ(*watcher.exitStatus(), (process::ExitStatus{false, 0}));
    // The server was up: never started, stopped at the end.
    EXPECT_TRUE(eventually([&] { return readFile(layout_.startupLog()) == "-stop\n"; }))
        << readFile(layout_.startupLog());
}

// On a desktop whose session bus carries the accessibility bus, the bus's
// connection runs threads of its own; SIGTERM, as the main program sends it
// at its end, still ends the watcher in order, and the watcher stops the
// data server, where it once died at once and left the server running.
TEST_F(OrvHelperProgramTest, OnADisplayWithASessionBusTheEndingSignalStopsTheServer) {
    XDisplay display;
    SessionBus bus;
    ASSERT_TRUE(bus.start(layout_.folder().path(), true));
    auto watcher = startOnDisplay(display);
    EXPECT_EQ(watcher.terminate(kDeadline), (process::ExitStatus{false, 0}));
    EXPECT_EQ(readFile(layout_.startupLog()), "-stop\n");
}

// The server does not answer the watcher's first call: it is started, and the
// watcher tries it again on its own until it answers, then reports, with no
// ready broadcast (which a server that was only slow never sends).
TEST_F(OrvHelperProgramTest, WithTheServerDownAtFirstItStartsItAndReportsOnceItAnswers) {
    layout_.scriptedStartup();
    scriptFault("Echo.echo", "down", 1);
    auto watcher = startWatcher(layout_, layout_.environment(port()));
    const winmsg::Hwnd hwnd = winmsg::findWindow(kWatcherClassName);
    ASSERT_NE(hwnd, 0u);
    EXPECT_TRUE(eventually([&] { return readFile(layout_.startupLog()) == "-start\n"; }));
    std::vector<std::string> names;
    for (int i = 1; i <= 40 && names.empty(); ++i) {
        EXPECT_EQ(sendName(hwnd, u"after" + std::u16string(i, u'+')).value, 1);
        eventually([&] { return !(names = activeNames()).empty(); }, 500ms);
    }
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(names[0].starts_with("after+")) << names[0];
    EXPECT_EQ(readFile(layout_.startupLog()), "-start\n");
    watcher.terminate();
}

// A server that takes connections and never answers (its socket listens, nobody accepts): the
// watcher gives up on each call within a few seconds, so it gets ready, starts a server of its
// own and ends when told, where it once waited two minutes per call.
TEST(OrvHelperSilentServer, CallsToAServerThatNeverAnswersEndInAFewSeconds) {
    ProgramLayout layout;
    layout.scriptedStartup();
    ScopedVariable runtime("ORVANE_RUNTIME_DIR", layout.runtime().c_str());
    constexpr std::uint16_t kPort = 15153;
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string file = platform::http::serverSocketFile(layout.runtime(), kPort);
    ASSERT_LT(file.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, file.c_str());
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 16), 0);

    auto watcher = startWatcher(layout, layout.environment(kPort));
    EXPECT_TRUE(eventually([&] { return readFile(layout.startupLog()) == "-start\n"; }));
    EXPECT_EQ(watcher.terminate(kDeadline), (process::ExitStatus{false, 0}));
    ::close(silent);
}

// A runtime folder that is not private (another user made it first, or it was opened to others)
// keeps the watcher from serving: it says why on stderr and fails, where it once ended with 0.
TEST(OrvHelperStart, AWatcherThatCannotStartSaysWhyAndFails) {
    ProgramLayout layout;
    layout.scriptedStartup();
    fs::permissions(layout.runtime(),
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    const fs::path errors = layout.folder().path() / "errors.txt";
    process::SpawnOptions options;
    options.environment = layout.environment(0);
    process::Process watcher;
    ASSERT_FALSE(process::Process::spawn(
        "/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", layout.program().string(), errors.string()},
        options, watcher));
    EXPECT_EQ(watcher.waitFor(kDeadline), (process::ExitStatus{false, 1}));
    EXPECT_NE(readFile(errors).find("orvhelper: cannot create its window (runtime folder " +
                                    layout.runtime().string() + "): Operation not permitted"),
              std::string::npos)
        << readFile(errors);
}

// The resident memory of a process in KiB, or -1 when it has ended.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Copy-data floods from several processes at once: every send is answered at once, so blocks
// arrive faster than the watcher handles them. It keeps at most its queue's cap, drops the rest
// with one line per burst, and gives the memory back once the flood is over.
TEST(OrvHelperFlood, AFloodOfCopyDataIsCappedAndItsMemoryGivenBack) {
    ProgramLayout layout;
    layout.scriptedStartup();
    ScopedVariable runtime("ORVANE_RUNTIME_DIR", layout.runtime().c_str());
    const fs::path errors = layout.folder().path() / "errors.txt";
    process::SpawnOptions options;
    options.environment = layout.environment(0);
    options.readinessSignal = true;
    process::Process watcher;
    ASSERT_FALSE(process::Process::spawn(
        "/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", layout.program().string(), errors.string()},
        options, watcher));
    ASSERT_EQ(watcher.waitUntilIdle(kDeadline), process::IdleResult::idle);
    const winmsg::Hwnd hwnd = winmsg::findWindow(kWatcherClassName);
    ASSERT_NE(hwnd, 0u);
    const long before = residentKiB(watcher.id());

    constexpr int kSenders = 4;
    constexpr int kBlocks = 1000;
    std::vector<pid_t> senders;
    for (int i = 0; i < kSenders; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::vector<std::byte> block(60000, std::byte{'x'});
            int answered = 0;
            for (int n = 0; n < kBlocks; ++n) {
                answered += winmsg::sendCopyData(hwnd, 0, 0x7E, block) ? 1 : 0;
            }
            ::_exit(answered == kBlocks ? 0 : 1);
        }
        senders.push_back(pid);
    }
    for (const pid_t pid : senders) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a send went unanswered";
    }
    // 240 MB were sent; what is left in the watcher must be near what it took before.
    EXPECT_TRUE(eventually([&] { return residentKiB(watcher.id()) < before + 16 * 1024; }))
        << residentKiB(watcher.id()) << " KiB resident, " << before << " before the flood";
    EXPECT_EQ(watcher.terminate(kDeadline), (process::ExitStatus{false, 0}));
    const std::string log = readFile(errors);
    const auto lines = std::count(log.begin(), log.end(), '\n');
    EXPECT_GE(lines, 1) << "no line said blocks were dropped";
    EXPECT_LE(lines, kSenders * kBlocks / 100) << log;
}

// The watcher's folder with the real launcher and server beside it, a free
// port, and every process of the run tagged; startup finds java on PATH.
struct LauncherRun {
    LauncherRun() {
        fs::copy_file(STARTUP_PROGRAM, layout.bin() / "startup");
        fs::copy(launcher::testing::builtServerLibraries(), layout.bin().parent_path() / "lib");
        // A port nobody uses: bind, read it, close.
        {
            orvane::standin::StandInServer probe;
            port = probe.port();
        }
        environment = layout.environment(port);
        environment.emplace_back("PATH",
                                 launcher::testing::builtJavaExecutable().parent_path().string());
        environment.emplace_back(launcher::testing::TaggedProcesses::variable, tagged.tag());
    }

    ProgramLayout layout;
    ScopedVariable runtime{"ORVANE_RUNTIME_DIR", layout.runtime().c_str()};
    launcher::testing::TaggedProcesses tagged{layout.folder().path().string()};
    int port = 0;
    std::vector<std::pair<std::string, std::string>> environment;
};

// The whole way with the real launcher: the server is started when absent
// and nothing of it is left once the watcher has ended.
TEST(OrvHelperServerHome, StartsTheServerWhenAbsentAndStopsItAtTheEnd) {
    LauncherRun run;
    const auto& tagged = run.tagged;
    const int port = run.port;
    auto watcher = startWatcher(run.layout, run.environment);
    vestrel::Ref<VovavAroziRPCProxy> client =
        vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/XMLRPC/RPC";
    EXPECT_TRUE(eventually([&] { return client->attachToInterface(url.c_str()) == nullptr; }, 120s))
        << "no server came up";
    client->detach(false);

    // The watcher waits for the server's end before it ends itself.
    EXPECT_EQ(watcher.terminate(120s), (process::ExitStatus{false, 0}));
    EXPECT_EQ(tagged.find(), std::vector<pid_t>{}) << "the server outlived the watcher";
    tagged.killAll();
}

// A program the user opened through the server (the desktop's xdg-open hands
// the file to an "editor" that stays) is the user's: the watcher's end stops
// the server and leaves nothing of the system, but never ends that program,
// which runs in the user's home folder and does not keep the watcher waiting.
TEST(OrvHelperServerHome, AProgramOpenedThroughTheServerOutlivesTheWatcher) {
    ProgramLayout layout;
    const fs::path home = layout.bin().parent_path();
    fs::copy_file(STARTUP_PROGRAM, layout.bin() / "startup");
    fs::copy(launcher::testing::builtServerLibraries(), home / "lib");
    ScopedVariable runtime("ORVANE_RUNTIME_DIR", layout.runtime().c_str());
    const fs::path desktop = layout.folder().path() / "desktop-bin";
    const fs::path record = desktop / "editor.pid";
    fs::create_directories(desktop);
    std::ofstream(desktop / "xdg-open")
        << "#!/bin/sh\n\"$0.editor\" \"$1\" </dev/null >/dev/null 2>&1 &\n"
           "exit 0\n";
    std::ofstream(desktop / "xdg-open.editor")
        << "#!/bin/sh\necho $$ > '" << record.string() << ".tmp'\nmv '" << record.string()
        << ".tmp' '" << record.string() << "'\nexec sleep 600\n";
    fs::permissions(desktop / "xdg-open", fs::perms::owner_all);
    fs::permissions(desktop / "xdg-open.editor", fs::perms::owner_all);

    int port = 0;
    {
        orvane::standin::StandInServer probe;
        port = probe.port();
    }
    launcher::testing::TaggedProcesses tagged(layout.folder().path().string());
    auto environment = layout.environment(port);
    const auto java = launcher::testing::builtJavaExecutable().parent_path();
    environment.emplace_back("PATH", desktop.string() + ":" + java.string() + ":/usr/bin:/bin");
    environment.emplace_back(launcher::testing::TaggedProcesses::variable, tagged.tag());

    auto watcher = startWatcher(layout, environment);
    vestrel::Ref<VovavAroziRPCProxy> client =
        vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/XMLRPC/RPC";
    ASSERT_TRUE(eventually([&] { return client->attachToInterface(url.c_str()) == nullptr; }, 120s))
        << "no server came up";
    const fs::path file = layout.home() / "plans.txt";
    std::ofstream(file) << "plans\n";
    auto noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance());
    noun->setURL(u"file://" + file.u16string());
    noun->setName(u"plans.txt");
    (void)noun->setStringProperty("Path", file.u16string());
    EXPECT_EQ(client->addNoun(noun.get(), false), nullptr);
    EXPECT_EQ(client->openNoun(noun.get()), nullptr);
    client->detach(false);
    ASSERT_TRUE(eventually([&] { return fs::exists(record); })) << "the editor never started";
    pid_t editor = 0;
    std::ifstream(record) >> editor;
    ASSERT_GT(editor, 0);

    EXPECT_EQ(watcher.terminate(120s), (process::ExitStatus{false, 0}));
    EXPECT_EQ(tagged.find(), std::vector<pid_t>{}) << "the server outlived the watcher";
    EXPECT_TRUE(process::programOf(editor).has_value()) << "the user's program was ended";
    std::error_code error;
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(editor) + "/cwd", error),
              fs::canonical(layout.home()));
    ::kill(editor, SIGKILL);
    (void)process::waitForProcessEnd(editor, kDeadline);
    tagged.killAll();
}

// The uid of the process listening on 127.0.0.1:port as /proc/net/tcp
// shows it; none when nothing listens there.
std::optional<uid_t> loopbackListener(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    char local[16];
    std::snprintf(local, sizeof(local), "0100007F:%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues, timer, retransmits;
        uid_t uid = 0;
        fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid;
        if (address == local && state == "0A") {
            return uid;
        }
    }
    return std::nullopt;
}

// The Java runtime that serves (its entry class, not a stop), among the run's processes.
std::vector<pid_t> servers(const launcher::testing::TaggedProcesses& tagged) {
    std::vector<pid_t> found;
    for (const pid_t pid : tagged.find()) {
        const auto arguments = process::commandLineOf(pid);
        if (std::find(arguments.begin(), arguments.end(), "org.apache.tomcat.startup.Tomcat") !=
                arguments.end() &&
            std::find(arguments.begin(), arguments.end(), "-stop") == arguments.end()) {
            found.push_back(pid);
        }
    }
    return found;
}

// When a process started, in the clock that CLOCK_BOOTTIME reads.
std::chrono::nanoseconds startTimeOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    // The fields after the name start with the third; the start time is the 22nd.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    long long ticks = 0;
    fields >> ticks;
    return std::chrono::nanoseconds(ticks * 1'000'000'000LL / ::sysconf(_SC_CLK_TCK));
}

std::chrono::nanoseconds bootTimeNow() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Another user of the machine waits for the server's port: the moment the
// server is killed, it listens there. The watcher notices the death by
// itself (nothing happens on the desktop meanwhile), removes the port file
// and the secret that name the lost server before they lead a client to the
// other user, and starts a new server within a second.
TEST(OrvHelperServerHome, AKilledServerIsReplacedAtOnceAndNothingLeadsToItsPort) {
    LauncherRun run;
    const ProgramLayout& layout = run.layout;
    const auto& tagged = run.tagged;
    const int port = run.port;
    auto environment = run.environment;
    // Each server binds its port a while after it started, so the other
    // user is there first.
    environment.emplace_back("JAVA_TOOL_OPTIONS", "-Dorvane.standin.startDelayMillis=2000");
    const fs::path portFile = layout.folder().path() / "state" / "orvane" / "standin.port";
    const fs::path secretFile = layout.runtime() / ("server-" + std::to_string(port) + ".secret");

    auto watcher = startWatcher(layout, environment);
    ASSERT_TRUE(eventually(
        [&] {
            return fs::exists(portFile) && fs::exists(secretFile) && servers(tagged).size() == 1;
        },
        120s))
        << "no server came up";
    const pid_t lost = servers(tagged).front();

    process::SpawnOptions asNobody;
    asNobody.standardInput = process::Stream::null;
    process::Process other;
    ASSERT_FALSE(process::Process::spawn(
        "/usr/bin/setpriv",
        {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
         "import socket, time\n"
         "while True:\n"
         "    s = socket.socket()\n"
         "    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
         "    try:\n"
         "        s.bind(('127.0.0.1', " +
             std::to_string(port) +
             "))\n"
             "        s.listen()\n"
             "        time.sleep(600)\n"
             "    except OSError:\n"
             "        s.close()\n"
             "        time.sleep(0.001)\n"},
        asNobody, other));

    const auto killed = bootTimeNow();
    ASSERT_EQ(::kill(lost, SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return loopbackListener(port) == 65534u; }, kDeadline))
        << "the other user never took the port";
    EXPECT_TRUE(
        eventually([&] { return !fs::exists(portFile) && !fs::exists(secretFile); }, kDeadline))
        << "the lost server's files are left";
    ASSERT_TRUE(eventually(
        [&] { return servers(tagged).size() == 1 && servers(tagged)[0] != lost; }, kDeadline))
        << "no new server";
    const pid_t replacement = servers(tagged).front();
    EXPECT_LT(startTimeOf(replacement) - killed, 1s) << "the new server started late";
    // The new server serves its own user on its socket, and publishes
    // nothing that names the other user's port.
    vestrel::Ref<VovavAroziRPCProxy> client =
        vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/XMLRPC/RPC";
    EXPECT_TRUE(eventually([&] { return client->attachToInterface(url.c_str()) == nullptr; }, 120s))
        << "the new server does not answer";
    client->detach(false);
    EXPECT_FALSE(fs::exists(portFile));
    EXPECT_FALSE(fs::exists(secretFile));

    other.terminate();
    EXPECT_EQ(watcher.terminate(120s), (process::ExitStatus{false, 0}));
    EXPECT_EQ(tagged.find(), std::vector<pid_t>{}) << "the server outlived the watcher";
    tagged.killAll();
}

// A server that ignores both the stop and SIGTERM is killed once the wait
// for its end is over: nothing of it outlives the watcher.
TEST(OrvHelperServerHome, AServerThatDoesNotStopIsKilledAfterTheWait) {
    ProgramLayout layout;
    const auto startup = layout.bin() / "startup";
    // Its "server" is left to the watcher, as the launcher leaves the Java
    // runtime, and names the server's entry class as that runtime does;
    // "-stop" changes nothing.
    std::ofstream(startup) << "#!/bin/sh\n"
                              "[ \"$1\" = -start ] && bash -c 'trap \"\" TERM; exec -a "
                              "org.apache.tomcat.startup.Tomcat sleep 600' "
                              "</dev/null >/dev/null 2>&1 &\n"
                              "exit 0\n";
    fs::permissions(startup, fs::perms::owner_all);
    ScopedVariable runtime("ORVANE_RUNTIME_DIR", layout.runtime().c_str());
    launcher::testing::TaggedProcesses tagged(layout.folder().path().string());
    auto environment = layout.environment(0);
    environment.emplace_back(launcher::testing::TaggedProcesses::variable, tagged.tag());

    auto watcher = startWatcher(layout, environment);
    // The shell that execs the server is tagged before the exec names the
    // server's class; only the named runtime is the watcher's to wait for.
    const auto serverRuns = [&] {
        for (const pid_t pid : tagged.find()) {
            const auto arguments = process::commandLineOf(pid);
            if (std::find(arguments.begin(), arguments.end(), "org.apache.tomcat.startup.Tomcat") !=
                arguments.end()) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(eventually(serverRuns)) << "no server started";
    EXPECT_EQ(watcher.terminate(120s), (process::ExitStatus{false, 0}));
    EXPECT_EQ(tagged.find(), std::vector<pid_t>{}) << "the server outlived the watcher";
    tagged.killAll();
}

} // namespace
} // namespace orvane::watcher
