// Debian's own programs on an X display (Xvfb with openbox), followed by the
// real orvhelper: each opens documents under ~/Documents whose names hold a
// space and a letter outside ASCII, and titles its windows its own way. The
// stand-in's call log tells which file the watcher made active and which
// relations it announced. The programs run in the test's temporary home,
// their settings written there.

#include "ClientWindows.h"
#include "OrvHelperFixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <orvane/hooks/WindowHooks.h>
#include <orvane/platform/desktop/AccessibleDesktop.h>
#include <orvane/platform/desktop/atspi/AtspiBus.h>
#include <orvane/platform/desktop/x11/X11Desktop.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <orvane/platform/shell/DesktopHandover.h>
#include <orvane/watchrecords/CopyDataRecords.h>
#include <orvane/watchrecords/HookMessages.h>
#include <poll.h>
#include <span>
#include <sys/wait.h>
#include <unistd.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/OnePagePdf.h>
#include <xcb/xcb.h>

namespace orvane::watcher {
namespace {

using platform::desktop::testing::Child;
using platform::desktop::testing::ClientWindows;
using platform::desktop::testing::XDisplay;
using vestrel::testing::eventually;
using vestrel::testing::onePagePdf;

// Generous: a program's first start on a loaded machine.
constexpr auto kProgramStart = 60s;

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

class DesktopProgramsTest : public OrvHelperProgramTest {
protected:
    void SetUp() override {
        OrvHelperProgramTest::SetUp();
        for (const char* program :
             {"mousepad", "gedit", "abiword", "mupdf", "geany", "pluma", "gnome-text-editor",
              "featherpad", "zathura", "qpdfview", "gnumeric", "xdotool", "xmodmap"}) {
            ASSERT_TRUE(onPath(program))
                << program << " is missing: scripts/setup.sh installs scripts/packages.txt";
        }
        fs::create_directories(documents() / "Sub folder");
        fs::create_directories(home() / ".cache");
        startOrvhelper();
    }
    // What the watcher says at debug level goes to a file of the test, where
    // a watcher started again adds its own.
    void startOrvhelper() {
        const int saved = ::dup(2);
        const int log =
            ::open(watcherLog().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(log, 0);
        ::dup2(log, 2);
        watcher_ = startOnDisplay(display_);
        ::dup2(saved, 2);
        ::close(saved);
        ::close(log);
    }
    void TearDown() override {
        programs_.clear();
        watcher_.terminate();
        if (HasFailure()) {
            std::cerr << "orvhelper said:\n" << readFile(watcherLog());
        }
    }

    fs::path watcherLog() const { return layout_.folder().path() / "orvhelper.log"; }

    fs::path home() const { return layout_.folder().path() / "home"; }
    fs::path documents() const { return home() / "Documents"; }
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(documents())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    fs::path document(const std::string& name, const std::string& text = "x\n") const {
        auto path = documents() / name;
        std::ofstream(path) << text;
        return path;
    }

    // A program of the display, started in the test's home with its own
    // settings there; its windows' class is windowClass.
    void start(const std::vector<std::string>& command) {
        programs_.push_back(std::make_unique<Child>(command, display_.name(), false));
    }
    // Waits for the program's window whose title fits.
    template <class Fits> std::uint32_t windowOf(const std::string& windowClass, Fits fits) {
        std::uint32_t window = 0;
        eventually([&] { return (window = windows_.find(windowClass, fits)) != 0; }, kProgramStart);
        return window;
    }
    std::uint32_t windowNaming(const std::string& windowClass, const std::string& text) {
        return windowOf(windowClass, [&](const std::string& title) {
            return title.find(text) != std::string::npos;
        });
    }
    // Keys and text typed into the focused window, as a person types them.
    void keys(const std::string& combination) {
        Child tool({"xdotool", "key", "--clearmodifiers", combination}, display_.name(), false);
        EXPECT_EQ(tool.wait(), 0);
    }
    void type(const std::string& text) {
        Child tool({"xdotool", "type", "--delay", "30", text}, display_.name(), false);
        EXPECT_EQ(tool.wait(), 0);
    }
    // A letter the keyboard map lacks is typed by xdotool through a key it
    // binds for the moment and unbinds at once; a program that reads the map
    // only after that (a slow one, on a loaded machine) loses the letter. A
    // person's keyboard has its letters on keys of their own: so do these.
    void keepOnKeys(std::initializer_list<const char*> keysyms) {
        for (const char* keysym : keysyms) {
            Child tool({"xmodmap", "-e", std::string("keycode any = ") + keysym}, display_.name(),
                       false);
            EXPECT_EQ(tool.wait(), 0) << keysym;
        }
    }

    // Activates the window and waits until the file is the one last made
    // active: for a window just mapped, which the window manager may have
    // brought to the front (and the watcher announced) already.
    ::testing::AssertionResult activates(std::uint32_t window, const fs::path& file) {
        if (window == 0 || !display_.activate(window)) {
            return ::testing::AssertionFailure() << "no window to activate";
        }
        if (eventually([&] {
                const auto paths = activeFields("Path");
                return !paths.empty() && paths.back() == file.string();
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << windows_.title(window)
               << "; made active: " << ::testing::PrintToString(activeFields("Path"));
    }
    // Activates the window and waits until the watcher made the file active;
    // true when the file is the last one it made active, and the only one
    // since the window was activated.
    ::testing::AssertionResult activatesExactly(std::uint32_t window, const fs::path& file) {
        const auto before = activeFields("Path").size();
        if (window == 0 || !display_.activate(window)) {
            return ::testing::AssertionFailure() << "no window to activate";
        }
        return announcedExactly(before, file);
    }
    // Besides the file, only the one that was active before (when given)
    // may have been made active meanwhile.
    ::testing::AssertionResult announcedExactly(std::size_t before, const fs::path& file,
                                                const std::string& activeBefore = {}) {
        return madeActiveExactly("Path", before, file.string(), activeBefore);
    }
    // The same of the items told by the field (a file's "Path", an item's
    // "URL") since the first before ones asked active.
    ::testing::AssertionResult madeActiveExactly(const char* field, std::size_t before,
                                                 const std::string& value,
                                                 const std::string& activeBefore = {}) {
        const auto since = [&] {
            const auto values = activeFields(field);
            return std::vector<std::string>(values.begin() + static_cast<std::ptrdiff_t>(before),
                                            values.end());
        };
        eventually([&] {
            const auto values = since();
            return !values.empty() && values.back() == value;
        });
        const auto values = since();
        if (values.empty() || values.back() != value ||
            std::any_of(values.begin(), values.end(), [&](const std::string& each) {
                return each != value && (activeBefore.empty() || each != activeBefore);
            })) {
            return ::testing::AssertionFailure()
                   << "made active since: " << ::testing::PrintToString(values);
        }
        return ::testing::AssertionSuccess();
    }

    XDisplay display_;
    ClientWindows windows_{display_.name()};
    // The programs run in the test's home, with their settings in a key
    // file there, and without a session bus, so each is a process of its own.
    std::vector<std::unique_ptr<ScopedVariable>> environment_ = [this] {
        std::vector<std::unique_ptr<ScopedVariable>> variables;
        const auto set = [&](const char* name, const char* value) {
            variables.push_back(std::make_unique<ScopedVariable>(name, value));
        };
        set("HOME", home().c_str());
        set("XDG_CONFIG_HOME", (layout_.folder().path() / "config").c_str());
        set("XDG_DATA_HOME", (layout_.folder().path() / "data").c_str());
        set("XDG_CACHE_HOME", (home() / ".cache").c_str());
        set("GSETTINGS_BACKEND", "keyfile");
        set("NO_AT_BRIDGE", "1");
        set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        set("ORVANE_DEBUG", "1");
        return variables;
    }();
    process::Process watcher_;
    std::vector<std::unique_ptr<Child>> programs_;
};

// Mousepad shows the full path in its title as Debian sets it up, and the
// name alone once its setting says so; either way its window makes exactly
// its document active, and the tab brought forward moves it.
TEST_F(DesktopProgramsTest, MousepadWithAndWithoutThePathInItsTitleAndTwoTabs) {
    const auto settings = layout_.folder().path() / "config" / "glib-2.0" / "settings";
    fs::create_directories(settings);
    const auto plan = document("Plan de réunion.txt");
    const auto note = documents() / "Sub folder" / "Note – été.txt";
    std::ofstream(note) << "y\n";

    std::ofstream(settings / "keyfile")
        << "[org/xfce/mousepad/preferences/window]\npath-in-title=false\n";
    start({"mousepad", plan.string()});
    const auto nameOnly = windowOf("Mousepad", [](const std::string& title) {
        return title == "Plan de réunion.txt - Mousepad";
    });
    EXPECT_TRUE(activates(nameOnly, plan));
    programs_.clear();

    std::ofstream(settings / "keyfile")
        << "[org/xfce/mousepad/preferences/window]\npath-in-title=true\n";
    start({"mousepad", plan.string(), note.string()});
    // The last file opened is the tab in front.
    const auto tabs = windowNaming("Mousepad", note.string());
    ASSERT_NE(tabs, 0u) << "Mousepad shows no window titled with the path of " << note;
    EXPECT_TRUE(activates(tabs, note));
    auto before = activeFields("Path").size();
    keys("ctrl+Page_Up");
    EXPECT_TRUE(announcedExactly(before, plan)) << windows_.title(tabs);
    before = activeFields("Path").size();
    keys("ctrl+Page_Down");
    EXPECT_TRUE(announcedExactly(before, note)) << windows_.title(tabs);
}

// Saved under a new name through Mousepad's Save As dialog, the document's
// new file is its revision.
TEST_F(DesktopProgramsTest, MousepadsSaveAsToANewNameGivesTheRevision) {
    const auto plan = document("Plan de réunion.txt");
    const auto saved = documents() / "Plan révisé.txt";
    keepOnKeys({"eacute"});
    start({"mousepad", plan.string()});
    const auto window = windowNaming("Mousepad", plan.string());
    ASSERT_TRUE(activates(window, plan));

    keys("ctrl+shift+s");
    const auto dialog =
        windowOf("Mousepad", [](const std::string& title) { return title == "Save As"; });
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(eventually([&] { return display_.activate(dialog); }));
    keys("ctrl+a");
    type(saved.filename().string());
    keys("Return");
    ASSERT_TRUE(eventually([&] { return fs::exists(saved); }, kProgramStart))
        << windows_.title(window) << "; the dialog: " << windows_.title(dialog) << "; "
        << ::testing::PrintToString(folderNames());
    const std::string expected = "Revision " + fileUrl(plan) + " " + fileUrl(saved);
    EXPECT_TRUE(eventually([&] {
        const auto found = relations();
        return std::find(found.begin(), found.end(), expected) != found.end();
    })) << ::testing::PrintToString(relations());
    EXPECT_EQ(relations(), std::vector<std::string>{expected});
}

// gedit shows the folder beside the name, AbiWord the bare name, MuPDF the
// name with the page; each window makes exactly its own document active.
TEST_F(DesktopProgramsTest, GeditAbiWordAndMuPdfEachMakeTheirOwnDocumentActive) {
    const auto notes = document("Compte rendu été.txt");
    const auto letter = document("Lettre à Zoé.rtf", "{\\rtf1 Bonjour}\n");
    const auto report = document("Rapport café.pdf", onePagePdf());
    start({"gedit", notes.string()});
    start({"abiword", letter.string()});
    start({"mupdf", report.string()});
    const struct {
        const char* what;
        std::uint32_t window;
        fs::path file;
    } cases[] = {
        {"gedit", windowNaming("Gedit", "Compte rendu été.txt (~/Documents) - gedit"), notes},
        {"AbiWord", windowNaming("Abiword", "Lettre à Zoé.rtf"), letter},
        {"MuPDF", windowNaming("MuPDF", "Rapport café.pdf - "), report},
    };
    // The window manager brings each new window to the front by itself: once
    // every window was in front, each activation makes exactly its own
    // document active, also when it comes back to a window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(activates(c.window, c.file));
    }
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_TRUE(activatesExactly(c.window, c.file)) << windows_.title(c.window);
        }
    }
}

// More of Debian's editors and viewers, each titling its window its own
// way: Geany with the folder after the name, Pluma and GNOME Text Editor
// with the folder in parentheses, FeatherPad and Zathura with the full
// path, qpdfview with the name without its extension, Gnumeric with the
// bare name. Each window makes exactly its own document active.
TEST_F(DesktopProgramsTest, EditorsAndViewersEachMakeTheirOwnDocumentActive) {
    struct Case {
        const char* what;
        std::vector<std::string> command;
        const char* windowClass;
        std::string titled;
        fs::path file;
    };
    const auto text = [&](const std::string& name) { return document(name); };
    std::vector<Case> cases = {
        {"Geany", {"geany"}, "Geany", "Note à Zoé.txt - ", text("Note à Zoé.txt")},
        {"Pluma",
         {"pluma"},
         "Pluma",
         "Carnet été.txt (~/Documents) - Pluma",
         text("Carnet été.txt")},
        {"GNOME Text Editor",
         {"gnome-text-editor", "--standalone"},
         "gnome-text-editor",
         "Liste café.txt (~/Documents) - Text Editor",
         text("Liste café.txt")},
        {"FeatherPad",
         {"featherpad", "--standalone"},
         "FeatherPad",
         "Brouillon né.txt",
         text("Brouillon né.txt")},
        {"Zathura",
         {"zathura"},
         "Zathura",
         "Relevé août.pdf",
         document("Relevé août.pdf", onePagePdf())},
        {"qpdfview",
         {"qpdfview"},
         "qpdfview",
         "Facture reçue - qpdfview",
         document("Facture reçue.pdf", onePagePdf())},
        {"Gnumeric",
         {"gnumeric"},
         "Gnumeric",
         "Budget été.csv - Gnumeric",
         document("Budget été.csv", "a,b\n1,2\n")},
    };
    // One program after the other: a program still starting may bring its
    // window to the front any time.
    std::vector<std::uint32_t> windows;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.command.push_back(c.file.string());
        start(c.command);
        windows.push_back(windowNaming(c.windowClass, c.titled));
        ASSERT_NE(windows.back(), 0u) << "no window titled " << c.titled;
        ASSERT_TRUE(activates(windows.back(), c.file));
    }
    for (std::size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(cases[n].what);
        EXPECT_TRUE(activatesExactly(windows[n], cases[n].file)) << windows_.title(windows[n]);
    }
}

// A window titled after a file that does not exist (a document not saved
// yet) is asked for by its name alone, which the server holds nothing by:
// the item active before stays, and the next window's document is the next
// file made active.
TEST_F(DesktopProgramsTest, ATitleNamingNoFileIsAskedForByNameAndChangesNothing) {
    const auto plan = document("Plan de réunion.txt");
    const auto missing = documents() / "Pas encore là.txt";
    start({"mousepad", plan.string()});
    const auto known = windowNaming("Mousepad", plan.string());
    ASSERT_TRUE(activates(known, plan));
    start({"mousepad", missing.string()});
    const auto unsaved = windowNaming("Mousepad", missing.string());
    ASSERT_NE(unsaved, 0u);
    ASSERT_TRUE(display_.activate(unsaved));
    EXPECT_TRUE(eventually([&] {
        const auto names = activeNames();
        return !names.empty() && names.back() == "Pas encore là.txt";
    })) << ::testing::PrintToString(activeNames());
    EXPECT_EQ(activeFields("Path").back(), "-");
    const auto before = activeFields("Path").size();
    EXPECT_TRUE(activatesExactly(known, plan));
    EXPECT_TRUE(announcedExactly(before, plan));
    EXPECT_FALSE(fs::exists(missing));
}

// As on a person's desktop, the programs run in a D-Bus session of their
// own (a private bus without service activation): a second gedit,
// Mousepad or qpdfview started for a file hands it to the running one,
// which opens it in a tab of the same window.
class DesktopTabsTest : public DesktopProgramsTest {
protected:
    void SetUp() override {
        DesktopProgramsTest::SetUp();
        startSessionBus(false);
    }
    void TearDown() override {
        DesktopProgramsTest::TearDown();
        stopSessionBus();
    }

    void startSessionBus(bool activation) {
        for (const char* program : {"dbus-daemon", "dbus-send"}) {
            ASSERT_TRUE(onPath(program))
                << program << " is missing: scripts/setup.sh installs scripts/packages.txt";
        }
        ASSERT_TRUE(bus_.start(layout_.folder().path(), activation,
                               activation ? display_.name() : std::string()));
    }
    void stopSessionBus() { bus_.stop(); }

    // Starts the program for the file and waits until the running window
    // shows it and the file is made active. The program brings its window
    // forward as it opens the tab, which may make the tab shown before
    // active once more; no other file ever is.
    ::testing::AssertionResult opensInTab(const std::vector<std::string>& command,
                                          std::uint32_t window, const fs::path& file) {
        const auto paths = activeFields("Path");
        start(command);
        return announcedExactly(paths.size(), file, paths.empty() ? "" : paths.back())
               << "; titled " << windows_.title(window);
    }

    SessionBus bus_;
};

// gedit (the folder beside the name) and Mousepad (the full path) open each
// file in a tab of their one window: each tab brought forward makes exactly
// its file active, two files of one name in two folders included, and a
// file made after the window's document became active is another tab, not
// a save under a new name: no relation is ever announced.
TEST_F(DesktopTabsTest, TabsOfGeditAndMousepadFollowTheFileShownAndRelateNothing) {
    const struct {
        const char* program;
        const char* windowClass;
        const char* previousTab;
        const char* nextTab;
    } cases[] = {
        {"gedit", "Gedit", "ctrl+alt+Page_Up", "ctrl+alt+Page_Down"},
        {"mousepad", "Mousepad", "ctrl+Page_Up", "ctrl+Page_Down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const auto folder = documents() / c.program;
        fs::create_directories(folder / "Été");
        fs::create_directories(folder / "Hiver");
        const auto plan = folder / "Plan de réunion.txt";
        std::ofstream(plan) << "x\n";
        const auto summer = folder / "Été" / "Notes.txt";
        const auto winter = folder / "Hiver" / "Notes.txt";
        std::ofstream(summer) << "été\n";
        std::ofstream(winter) << "hiver\n";

        start({c.program, plan.string()});
        const auto window = windowNaming(c.windowClass, "Plan de réunion.txt");
        ASSERT_TRUE(activates(window, plan));
        const auto made = folder / "Gamma.txt";
        std::ofstream(made) << "made after\n";
        EXPECT_TRUE(opensInTab({c.program, made.string()}, window, made));
        EXPECT_TRUE(opensInTab({c.program, summer.string()}, window, summer));
        EXPECT_TRUE(opensInTab({c.program, winter.string()}, window, winter));
        ASSERT_TRUE(activates(window, winter));
        auto before = activeFields("Path").size();
        keys(c.previousTab);
        EXPECT_TRUE(announcedExactly(before, summer)) << windows_.title(window);
        before = activeFields("Path").size();
        keys(c.nextTab);
        EXPECT_TRUE(announcedExactly(before, winter)) << windows_.title(window);
        EXPECT_TRUE(relations().empty()) << ::testing::PrintToString(relations());
        programs_.clear();
    }
}

// The programs and orvhelper in one D-Bus session started as a desktop's
// is: the session starts the accessibility bus on demand, GTK and Qt
// programs show their widgets there (Qt's on the bus whose address the
// launcher puts on the display's root window), and orvhelper reads the name
// a person types into a save dialog and whether it was the file saved.
class DialogsOnTheBusTest : public DesktopTabsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(onPath("dbus-daemon"));
        ASSERT_TRUE(fs::exists("/usr/share/dbus-1/services/org.a11y.Bus.service"))
            << "at-spi2-core is missing: scripts/setup.sh installs scripts/packages.txt";
        startSessionBus(true);
        bridge_ = std::make_unique<ScopedVariable>("NO_AT_BRIDGE", nullptr);
        // The bus is up before orvhelper starts, so the tabs' own start of
        // it after orvhelper is passed over on purpose.
        DesktopProgramsTest::SetUp(); // NOLINT(bugprone-parent-virtual-call)
    }
    void TearDown() override {
        DesktopTabsTest::TearDown();
        bridge_.reset();
    }

    // Opens the window's save dialog by its shortcut; the dialog once it is
    // in front.
    std::uint32_t saveDialog(const char* windowClass, const std::string& title) {
        keys("ctrl+shift+s");
        const auto dialog =
            windowOf(windowClass, [&](const std::string& shown) { return shown == title; });
        if (dialog != 0) {
            EXPECT_TRUE(eventually([&] { return display_.activate(dialog); }));
        }
        return dialog;
    }
    // Escape until the dialog is gone. The name field offers the names of
    // the folder's files like the one typed, as soon as it has listed them
    // (late on a loaded machine), and an Escape then closes only that list;
    // Tab does not leave the field, it completes the name. A person presses
    // Escape again; once the dialog is gone a further Escape reaches the
    // editor, which takes it for nothing.
    bool cancelled(const char* windowClass, const std::string& title) {
        for (int press = 0; press < 3; ++press) {
            keys("Escape");
            if (eventually([&] { return !shown(windowClass, title); }, 5s)) {
                return true;
            }
        }
        return eventually([&] { return !shown(windowClass, title); });
    }
    bool shown(const char* windowClass, const std::string& title) {
        return windows_.find(windowClass, [&](const std::string& each) { return each == title; }) !=
               0;
    }
    std::vector<std::string> relationsSince(std::size_t before) {
        const auto all = relations();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
    }
    // How often the watcher said the line (at debug level or not).
    std::size_t said(const std::string& line) {
        const auto log = readFile(watcherLog());
        std::size_t count = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++count;
        }
        return count;
    }

    std::unique_ptr<ScopedVariable> bridge_;
};

// A Save As cancelled with Escape relates nothing to the document, whatever
// the program saves or opens in the moments after: another tab saved, or
// a file made and opened in a new tab.
TEST_F(DialogsOnTheBusTest, ACancelledSaveAsRelatesNothing) {
    const auto folder = documents() / "b";
    fs::create_directories(folder);
    const auto notes = folder / "notes.txt";
    std::ofstream(notes) << "notes\n";
    const auto memo = document("memo.txt", "memo\n");
    const auto plan = document("plan-B.md", "plan\n");
    const auto made = documents() / "made.txt";

    // A save in the other tab.
    start({"gedit", notes.string()});
    const auto window = windowNaming("Gedit", "notes.txt (~/Documents/b)");
    ASSERT_TRUE(activates(window, notes));
    ASSERT_TRUE(opensInTab({"gedit", memo.string()}, window, memo));
    auto before = activeFields("Path").size();
    keys("ctrl+alt+Page_Up");
    ASSERT_TRUE(announcedExactly(before, notes, memo.string())) << windows_.title(window);
    ASSERT_NE(saveDialog("Gedit", "Save As"), 0u);
    ASSERT_TRUE(cancelled("Gedit", "Save As"));
    ASSERT_TRUE(activates(window, notes));
    before = activeFields("Path").size();
    keys("ctrl+alt+Page_Down");
    ASSERT_TRUE(announcedExactly(before, memo, notes.string())) << windows_.title(window);
    type("x");
    keys("ctrl+s");
    ASSERT_TRUE(eventually([&] { return readFile(memo) != "memo\n"; }, kProgramStart));
    before = activeFields("Path").size();
    keys("ctrl+alt+Page_Up");
    ASSERT_TRUE(announcedExactly(before, notes, memo.string())) << windows_.title(window);
    EXPECT_TRUE(relations().empty()) << ::testing::PrintToString(relations());

    // A file made and opened in a new tab.
    ASSERT_TRUE(opensInTab({"gedit", plan.string()}, window, plan));
    ASSERT_NE(saveDialog("Gedit", "Save As"), 0u);
    ASSERT_TRUE(cancelled("Gedit", "Save As"));
    ASSERT_TRUE(activates(window, plan));
    std::ofstream(made) << "made\n";
    ASSERT_TRUE(opensInTab({"gedit", made.string()}, window, made));
    EXPECT_TRUE(relations().empty()) << ::testing::PrintToString(relations());
}

// The name typed into the save dialog of gedit, Mousepad and AbiWord (whose
// dialog is titled "Save File As") is the document's new file: a revision
// under the same extension, a rendition under another. The name is typed
// and confirmed at once (xdotool does not pause as a person does), and
// the programs empty the field as Return confirms it. A file saved outside
// the home folder, whose changes nobody hears, is known by the window
// titled after it, and is the active file then.
TEST_F(DialogsOnTheBusTest, AConfirmedSaveAsRelatesTheNameTyped) {
    const struct {
        const char* program;
        const char* windowClass;
        const char* dialogTitle;
        const char* original;
        const char* saved;
        const char* relation;
        const char* text;
        bool outside = false; // saved outside the home folder, its full path typed
    } cases[] = {
        {"gedit", "Gedit", "Save As", "report.txt", "report-final.txt", "Revision", "report\n"},
        {"mousepad", "Mousepad", "Save As", "minutes.txt", "minutes-kept.md", "Rendition",
         "minutes\n"},
        {"abiword", "Abiword", "Save File As", "figures.abw", "figures-q3-kept.abw", "Revision",
         "<?xml version=\"1.0\"?>\n<abiword><section><p>figures</p></section></abiword>\n"},
        {"gedit", "Gedit", "Save As", "budget.txt", "budget-final.txt", "Revision", "draft\n",
         true},
        {"mousepad", "Mousepad", "Save As", "agenda.txt", "agenda-final.txt", "Revision", "draft\n",
         true},
    };
    const auto outside = layout_.folder().path() / "outside";
    fs::create_directories(outside);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.outside ? " outside the home folder" : ""));
        const auto original = document(c.original, c.text);
        const auto saved = (c.outside ? outside : documents()) / c.saved;
        const auto before = relations().size();
        start({c.program, original.string()});
        const auto window = windowNaming(c.windowClass, c.original);
        ASSERT_TRUE(activates(window, original));
        ASSERT_NE(saveDialog(c.windowClass, c.dialogTitle), 0u);
        keys("ctrl+a");
        type(c.outside ? saved.string() : c.saved);
        keys("Return");
        ASSERT_TRUE(eventually([&] { return fs::exists(saved); }, kProgramStart))
            << ::testing::PrintToString(folderNames());
        const std::string expected =
            std::string(c.relation) + " " + fileUrl(original) + " " + fileUrl(saved);
        EXPECT_TRUE(eventually([&] {
            const auto found = relationsSince(before);
            return std::find(found.begin(), found.end(), expected) != found.end();
        })) << ::testing::PrintToString(relationsSince(before));
        EXPECT_EQ(relationsSince(before), std::vector<std::string>{expected});
        if (c.outside) {
            EXPECT_TRUE(eventually([&] {
                const auto paths = activeFields("Path");
                return !paths.empty() && paths.back() == saved.string();
            })) << ::testing::PrintToString(activeFields("Path"));
        }
        programs_.clear();
    }
}

// The name of a file that is there typed into gedit's Save As dialog, and
// the dialog cancelled; a moment later the file is opened in a new tab of
// the window, in front: that file is shown, and made active once the wait
// for a save through the dialog is over (none came), though nothing on the
// desktop changes then.
TEST_F(DialogsOnTheBusTest, AFileOfTheNameCancelledOpenedInATabIsMadeActive) {
    const auto report = document("report.txt", "report\n");
    const auto fresh = document("fresh.txt", "fresh\n");
    start({"gedit", report.string()});
    const auto window = windowNaming("Gedit", "report.txt (~/Documents)");
    ASSERT_TRUE(activates(window, report));
    ASSERT_NE(saveDialog("Gedit", "Save As"), 0u);
    keys("ctrl+a");
    type("fresh.txt");
    ASSERT_TRUE(cancelled("Gedit", "Save As"));
    EXPECT_TRUE(opensInTab({"gedit", fresh.string()}, window, fresh));
    EXPECT_TRUE(relations().empty()) << ::testing::PrintToString(relations());
}

// Programs that describe their windows on the accessibility bus as no
// window is (each a fake program, tools/x11-window's AccessibleTree): a
// folder window's or a dialog's tree whose objects each claim 2^31-1
// children, an endless chain, a cycle, a program that stops answering, one
// that answers slowly. A reading of each, made here as the watcher makes
// it, keeps the budget of calls. Brought to the front, each is read a few
// times at most; a dialog, which is read again and again while it is in
// front, is then left alone (but for the chain, whose reading stops at a
// depth well within the budget), which the watcher says once. The window
// brought forward next makes its file active.
TEST_F(DialogsOnTheBusTest, NoTreeAProgramDescribesKeepsTheWatcherFromTheNextWindow) {
    const struct {
        const char* shape;
        bool dialog;
        bool leftAlone;
    } cases[] = {
        {"wide", false, false},   {"wide", true, true},    {"deep", false, false},
        {"deep", true, false},    {"cycle", false, false}, {"cycle", true, true},
        {"stalls", false, false}, {"stalls", true, true},  {"slow", false, false},
        {"slow", true, true},
    };
    const auto first = document("first.txt");
    const auto second = document("second.txt");
    start({"mousepad", first.string()});
    const auto editor = windowNaming("Mousepad", "first.txt");
    ASSERT_TRUE(activates(editor, first));
    ASSERT_TRUE(opensInTab({"mousepad", second.string()}, editor, second));
    bool onSecond = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + (c.dialog ? " dialog" : " folder window"));
        auto program = display_.client(X11_WINDOW_PROGRAM);
        const std::string title = c.dialog ? "Hostile dialog" : "Hostile folder";
        ASSERT_EQ(program.ask(std::string("accessible ") + c.shape +
                              (c.dialog ? " dialog " : " frame ") + title),
                  "ok");
        const auto calls = [&] { return std::stol(program.ask("calls").substr(3)); };
        {
            const auto bus = platform::desktop::AtspiBus::connect();
            ASSERT_NE(bus, nullptr);
            const auto process = static_cast<std::uint32_t>(program.pid());
            const std::u16string named(title.begin(), title.end());
            const auto before = calls();
            if (c.dialog) {
                EXPECT_EQ(bus->findDialog(process, named), nullptr);
            } else {
                EXPECT_EQ(bus->shellViews()->readWindow(process, named), std::nullopt);
            }
            EXPECT_LE(calls() - before, platform::desktop::AtspiBus::kReadingCalls);
        }
        std::string shown = program.ask("window w Pcmanfm " + title);
        if (c.dialog) {
            shown = program.ask("dialog d w " + title);
        }
        ASSERT_EQ(shown.rfind("ok ", 0), 0u) << shown;
        const auto window = static_cast<std::uint32_t>(std::stoul(shown.substr(3)));
        const auto leftAlone = "process " + std::to_string(program.pid()) + " is left alone";
        ASSERT_TRUE(display_.activate(window));
        ASSERT_TRUE(eventually([&] {
            return calls() > 0 && (!c.leftAlone || said(leftAlone) > 0);
        })) << "calls: "
            << calls();

        const auto before = activeFields("Path").size();
        ASSERT_TRUE(display_.activate(editor));
        keys(onSecond ? "ctrl+Page_Up" : "ctrl+Page_Down");
        onSecond = !onSecond;
        EXPECT_TRUE(announcedExactly(before, onSecond ? second : first,
                                     (onSecond ? first : second).string()))
            << windows_.title(editor);
        if (c.leftAlone) {
            EXPECT_EQ(said(leftAlone), 1u);
        } else {
            EXPECT_LE(said(leftAlone), 1u);
        }
    }
}

// A program left alone for a while is still followed when its window comes
// to the front meanwhile: what it announces is heard, and it is read again
// once its pause ends. (A browser that answers slowly on a loaded machine
// is left alone now and then; a window it shows must not go unread for
// good because it was brought forward during such a pause.)
TEST_F(DialogsOnTheBusTest, AProgramLeftAloneIsStillFollowed) {
    auto program = display_.client(X11_WINDOW_PROGRAM);
    ASSERT_EQ(program.ask("accessible wide dialog Hostile dialog"), "ok");
    const auto bus = platform::desktop::AtspiBus::connect();
    ASSERT_NE(bus, nullptr);
    const auto views = bus->shellViews();
    const auto process = static_cast<std::uint32_t>(program.pid());
    ASSERT_TRUE(eventually([&] {
        (void)bus->findDialog(process, u"Hostile dialog");
        return bus->isLeftAlone(process);
    }));
    EXPECT_TRUE(views->follow(process, true));
    EXPECT_TRUE(views->follow(0, true));
}

// The window hooks inside the test, over the display and the accessibility
// bus as orvhelper has them, with the test in the watcher's place: it
// tracks gedit's Open dialog as the watcher tracks a save dialog, with the
// widget that had the keyboard before it as the source of typed names, and
// keeps the names the hooks send as a person selects and types.
class DialogNamesOnTheBusTest : public DialogsOnTheBusTest {
protected:
    struct Watcher : hooks::HookSender {
        std::function<void(hooks::Hwnd)> activated;
        hooks::Hwnd focus = 0;
        std::vector<std::string> sent;
        void post(hooks::Hwnd, std::uint32_t message, std::uint64_t wParam, std::int64_t) override {
            if (message == kHookFocusChanged) {
                focus = static_cast<hooks::Hwnd>(wParam);
            } else if (message == kHookWindowActivated && activated) {
                activated(static_cast<hooks::Hwnd>(wParam));
            }
        }
        bool send(hooks::Hwnd, std::uint64_t, std::uint32_t kind,
                  std::span<const std::byte> block) override {
            const auto text = decodeTextBlock(block);
            sent.push_back(std::to_string(kind) + ":" +
                           (text ? vestrel::toNarrow(*text, vestrel::kEncodingUtf8) : ""));
            return true;
        }
        // The names of the last whole batch.
        std::vector<std::string> lastBatch() const {
            const auto end = std::find(sent.rbegin(), sent.rend(), "6:");
            if (end == sent.rend()) {
                return {};
            }
            const auto begin = std::find_if(
                end, sent.rend(), [](const std::string& line) { return line.starts_with("5:"); });
            if (begin == sent.rend()) {
                return {};
            }
            return {begin.base() - 1, end.base()};
        }
    };

    void SetUp() override {
        DialogsOnTheBusTest::SetUp();
        windowsDesktop_ = platform::desktop::X11Desktop::connect(display_.name().c_str());
        ASSERT_NE(windowsDesktop_, nullptr);
        bus_ = platform::desktop::AtspiBus::connect();
        ASSERT_NE(bus_, nullptr) << "the session started no accessibility bus";
        desktop_ = std::make_unique<platform::desktop::AccessibleDesktop>(*windowsDesktop_,
                                                                          bus_.get(), nullptr);
        hooks_ = std::make_unique<hooks::WindowHooks>(state_, *desktop_, watcher_, 0);
        hooks_->setHook(1);
        desktop_->attachProcess(platform::desktop::kEveryProcess, hooks_.get());
    }
    void TearDown() override {
        if (desktop_) {
            desktop_->detachProcess(platform::desktop::kEveryProcess);
        }
        DialogsOnTheBusTest::TearDown();
    }

    // Serves the display and the bus reader until the condition holds.
    bool serving(const std::function<bool()>& condition) {
        return eventually(condition, kProgramStart, [&] {
            pollfd fds[3] = {{windowsDesktop_->fd(), POLLIN, 0},
                             {windowsDesktop_->timerFd(), POLLIN, 0},
                             {desktop_->timerFd(), POLLIN, 0}};
            ::poll(fds, 3, 100);
            if ((fds[1].revents & POLLIN) != 0) {
                windowsDesktop_->dispatchTimer();
            }
            if ((fds[2].revents & POLLIN) != 0) {
                desktop_->dispatchTimer();
            }
            windowsDesktop_->dispatchEvents();
        });
    }

    hooks::HookSharedState state_{};
    Watcher watcher_;
    std::unique_ptr<platform::desktop::X11Desktop> windowsDesktop_;
    std::unique_ptr<platform::desktop::AtspiBus> bus_;
    std::unique_ptr<platform::desktop::AccessibleDesktop> desktop_;
    std::unique_ptr<hooks::WindowHooks> hooks_;
};

// gedit's dialogs on the folder of its document: the names selected in the
// Open dialog's file list arrive in their order, the first as the batch's
// first name, and a list with nothing selected sends nothing; a name typed
// into the Save As dialog's name field, the widget it opens in, wins over
// the file selected in its list. The files opened become active as gedit
// shows them, and neither dialog relates anything.
TEST_F(DialogNamesOnTheBusTest, TheNamesSelectedOrTypedInADialogArriveInOrder) {
    using Batch = std::vector<std::string>;
    const auto folder = documents() / "chosen";
    fs::create_directories(folder);
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"}) {
        std::ofstream(folder / name) << name << "\n";
    }
    // GTK's dialogs open on the folder the program was started in.
    const auto settings = layout_.folder().path() / "config" / "glib-2.0" / "settings";
    fs::create_directories(settings);
    std::ofstream(settings / "keyfile") << "[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\n";
    const auto here = fs::current_path();
    fs::current_path(folder);
    start({"gedit", (folder / "alpha.txt").string()});
    fs::current_path(here);
    const auto window = windowNaming("Gedit", "alpha.txt");
    ASSERT_TRUE(activates(window, folder / "alpha.txt"));

    struct Step {
        const char* what;
        std::function<void()> act;
        // None: the hooks send nothing once the list shows no selection.
        Batch batch;
    };
    const struct {
        const char* title;
        const char* shortcut;
        std::vector<Step> steps;
        const char* close;
        // What the dialog held as it went.
        Batch last;
    } cases[] = {
        {"Open Files",
         "ctrl+o",
         {{"the first file, selected as the dialog opens", [] {}, {"5:alpha.txt", "6:"}},
          {"two files", [&] { keys("shift+Down"); }, {"5:alpha.txt", "4:beta.txt", "6:"}},
          {"nothing selected", [&] { keys("ctrl+shift+a"); }, {}},
          {"two other files",
           [&] {
               keys("Down");
               keys("shift+Down");
           },
           {"5:beta.txt", "4:gamma.txt", "6:"}}},
         "Return",
         {"5:beta.txt", "4:gamma.txt", "6:"}},
        {"Save As",
         "ctrl+shift+s",
         {{"the document's name, shown as the dialog opens", [] {}, {"5:beta.txt", "6:"}},
          {"a name typed over it",
           [&] {
               keys("ctrl+a");
               type("delta.txt");
           },
           {"5:delta.txt", "6:"}}},
         "Escape",
         {"5:delta.txt", "6:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        hooks::Hwnd dialog = 0;
        // As the watcher tracks a dialog: with the widget that had the
        // keyboard before it as the source of typed names.
        watcher_.activated = [&](hooks::Hwnd activated) {
            if (desktop_->windowText(activated) ==
                vestrel::fromNarrow(c.title, vestrel::kEncodingUtf8)) {
                dialog = activated;
                hooks_->setActiveDialogHook(activated, watcher_.focus);
            }
        };
        keys(c.shortcut);
        ASSERT_TRUE(serving([&] { return dialog != 0; }));
        const auto list = [&] {
            for (const auto each : desktop_->children(dialog)) {
                if (desktop_->className(each) == u"SysListView32") {
                    return each;
                }
            }
            return hooks::Hwnd{0};
        };
        ASSERT_TRUE(serving([&] { return list() != 0 && desktop_->itemCount(list()) == 3; }));
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.what);
            const auto before = watcher_.sent.size();
            step.act();
            if (step.batch.empty()) {
                ASSERT_TRUE(serving([&] { return desktop_->selectedCount(list()) == 0; }));
                EXPECT_EQ(Batch(watcher_.sent.begin() + static_cast<std::ptrdiff_t>(before),
                                watcher_.sent.end()),
                          Batch{});
            } else {
                EXPECT_TRUE(serving([&] { return watcher_.lastBatch() == step.batch; }))
                    << ::testing::PrintToString(watcher_.sent);
            }
        }
        keys(c.close);
        ASSERT_TRUE(serving([&] { return !desktop_->isWindow(dialog); }));
        EXPECT_EQ(watcher_.lastBatch(), c.last);
        watcher_.activated = nullptr;
    }
    EXPECT_TRUE(activates(window, folder / "beta.txt"));
    EXPECT_TRUE(relations().empty()) << ::testing::PrintToString(relations());
}

// qpdfview titles its window with a PDF's own title, which names no file;
// its process holds every PDF of its tabs open, and the file made active is
// the one whose own title the window shows, tab by tab.
TEST_F(DesktopTabsTest, AViewerTitledByThePdfsOwnTitleIsFollowedByTheFileItHoldsOpen) {
    const auto budget = document("budget-2026.pdf", onePagePdf("(Annual Budget Overview)"));
    const auto sales = document("sales-q3.pdf", onePagePdf("(Quarterly Sales Review)"));
    start({"qpdfview", "--unique", budget.string()});
    const auto window = windowNaming("qpdfview", "Annual Budget Overview - qpdfview");
    ASSERT_TRUE(activates(window, budget));
    EXPECT_TRUE(opensInTab({"qpdfview", "--unique", sales.string()}, window, sales));
    ASSERT_TRUE(activates(window, sales));
    auto before = activeFields("Path").size();
    keys("ctrl+shift+Tab");
    EXPECT_TRUE(announcedExactly(before, budget)) << windows_.title(window);
    before = activeFields("Path").size();
    keys("ctrl+Tab");
    EXPECT_TRUE(announcedExactly(before, sales)) << windows_.title(window);
    EXPECT_TRUE(relations().empty()) << ::testing::PrintToString(relations());
}

// A program's own files come before another program's: AbiWord started
// with one notes.txt shows that one, though gedit's entry of the desktop's
// recently-used list names a newer notes.txt in another folder.
TEST_F(DesktopProgramsTest, AProgramsCommandLineComesBeforeAnotherProgramsRecentFile) {
    fs::create_directories(documents() / "a");
    fs::create_directories(documents() / "b");
    const auto own = document("a/notes.txt");
    const auto other = document("b/notes.txt");
    const std::string when = "2030-01-01T00:00:00Z";
    std::ofstream(layout_.folder().path() / "data" / "recently-used.xbel")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\" "
           "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
           "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        << "<bookmark href=\"file://" << other.string() << "\" added=\"" << when << "\" modified=\""
        << when << "\" visited=\"" << when
        << "\"><info><metadata owner=\"http://freedesktop.org\"><mime:mime-type "
           "type=\"text/plain\"/><bookmark:applications><bookmark:application name=\"gedit\" "
           "exec=\"&apos;gedit %u&apos;\" modified=\""
        << when << "\" count=\"1\"/></bookmark:applications></metadata></info></bookmark>\n"
        << "</xbel>\n";
    start({"abiword", own.string()});
    const auto window = windowNaming("Abiword", "notes.txt");
    ASSERT_TRUE(activates(window, own));
    const auto paths = activeFields("Path");
    EXPECT_EQ(std::count(paths.begin(), paths.end(), other.string()), 0)
        << ::testing::PrintToString(paths);
}

// A new document that was never saved is no file: gedit started without one
// makes nothing active, though a file stored before bears the name its
// window shows with the extension gedit gives.
TEST_F(DesktopProgramsTest, ADocumentNeverSavedMakesNothingActive) {
    const auto stored = document("Untitled Document 1.txt");
    start({"mousepad", stored.string()});
    const auto known = windowNaming("Mousepad", stored.string());
    ASSERT_TRUE(activates(known, stored));
    const auto before = activeFields("Path").size();
    start({"gedit"});
    const auto unsaved = windowNaming("Gedit", "Untitled Document 1");
    ASSERT_NE(unsaved, 0u);
    ASSERT_TRUE(display_.activate(unsaved));
    EXPECT_TRUE(eventually([&] {
        return readFile(watcherLog()).find("\"Untitled Document 1\" is a document never saved") !=
               std::string::npos;
    })) << readFile(watcherLog());
    EXPECT_EQ(activeFields("Path").size(), before) << ::testing::PrintToString(activeNames());
    EXPECT_TRUE(activatesExactly(known, stored));
}

// What the mail agent does when the user opens a message or an attachment
// from a legend: a copy in a folder of its own in the temporary folder,
// announced to the watcher with the item it was made for (the copy's path
// last), then handed to a program of the desktop.
class DesktopCopiesTest : public DesktopTabsTest {
protected:
    struct Copy {
        fs::path path;
        std::string itemUrl; // the URL the item is made active by
    };
    Copy messageCopy(const std::string& folder, const std::u16string& entryId) {
        const auto path = copyIn(folder, "message.eml",
                                 "From: ann@example.org\nSubject: Plan f\xC3\xBCr die "
                                 "Stra\xC3\x9F"
                                 "e\n\nHallo\n");
        announce(u"message.eml", {u"", u"", vestrel::makeMessageUrl(entryId), pathText(path)});
        return {path, utf8(vestrel::makeMessageUrl(entryId))};
    }
    Copy attachmentCopy(const std::string& folder, const std::string& name,
                        const std::u16string& entryId) {
        const auto path = copyIn(folder, name, "figures\n");
        const auto wide = pathText(name);
        announce(wide, {entryId, wide, u"", pathText(path)});
        return {path, utf8(vestrel::makeAttachmentUrl(entryId, wide))};
    }

    // Waits until the item is the one last made active, and the only one
    // besides the one active before.
    ::testing::AssertionResult itemActive(std::size_t before, const Copy& copy,
                                          const std::string& activeBefore = {}) {
        return madeActiveExactly("URL", before, copy.itemUrl, activeBefore);
    }
    std::size_t activeCount() { return activeFields("URL").size(); }
    std::string lastActive() {
        const auto urls = activeFields("URL");
        return urls.empty() ? std::string() : urls.back();
    }

private:
    static std::u16string pathText(const fs::path& path) {
        return vestrel::pathText(path.string());
    }
    static std::string utf8(std::u16string_view text) {
        return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
    }
    fs::path copyIn(const std::string& folder, const std::string& name, const std::string& text) {
        auto path = layout_.folder().path() / "tmp" / ("orvane-attachment-" + folder) / name;
        fs::create_directories(path.parent_path());
        fs::permissions(path.parent_path(), fs::perms::owner_all);
        std::ofstream(path) << text;
        return path;
    }
    void announce(const std::u16string& name, std::initializer_list<std::u16string> texts) {
        namespace registry = platform::registry;
        registry::RegistryKey parent, key;
        ASSERT_EQ(registry::RegistryKey::root(registry::RootKey::currentUser)
                      .create(u"Software\\Vestrel\\Orvane\\OSWatcher",
                              registry::KeyOptions::nonVolatile, registry::kKeyAllAccess, parent),
                  0u);
        ASSERT_EQ(parent.create(u"Attachment", registry::KeyOptions::isVolatile,
                                registry::kKeyAllAccess, key),
                  0u);
        std::vector<std::uint8_t> data;
        for (const auto& text : texts) {
            for (const char16_t unit : text) {
                data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
                data.push_back(static_cast<std::uint8_t>(unit >> 8));
            }
            data.push_back(0);
            data.push_back(0);
        }
        ASSERT_EQ(key.setValue(name, registry::ValueType::binary, data), 0u);
        // The same bytes beside the copy, as the mail agent leaves them.
        ASSERT_EQ(texts.size(), 4u);
        ASSERT_TRUE(platform::shell::writeHandoverRecord(
            vestrel::pathBytes(*std::next(texts.begin(), 3)), data));
    }
};

// The watcher that took a copy's announcement ends, and another starts
// while the copy's window stays open (the session restarts it, say): the
// copy's folder still tells which item the copy is for, so its window, in
// front again after another program's, makes that item active.
TEST_F(DesktopCopiesTest, ACopysWindowMakesItsItemActiveAfterTheWatcherStartsAgain) {
    const auto copy = messageCopy("Gg44H0", u"04DD");
    const auto plan = document("plan.txt", "plan\n");
    const auto countBefore = activeCount();
    const auto activeBefore = lastActive();
    start({"mousepad", copy.path.string()});
    const auto window = windowNaming("Mousepad", "message.eml");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(itemActive(countBefore, copy, activeBefore));

    watcher_.terminate();
    startOrvhelper();
    start({"gedit", plan.string()});
    ASSERT_TRUE(activates(windowNaming("Gedit", "plan.txt"), plan));
    const auto before = activeCount();
    ASSERT_TRUE(display_.activate(window));
    EXPECT_TRUE(itemActive(before, copy)) << windows_.title(window);
}

// Every message's copy is message.eml, and two attachments may share a
// name: two copies of one name, in Mousepad's tabs (its title shows the
// copy's path) or in AbiWord's windows (the name alone; its command line
// tells the path), each shown in turn make their own item active.
TEST_F(DesktopCopiesTest, EachOfTwoCopiesOfOneNameShownInTurnMakesItsOwnItemActive) {
    const struct {
        const char* what;
        const char* program;
        const char* windowClass;
        bool tabs;
        const char* previous;
        const char* next;
        std::function<Copy(const std::string&, const std::u16string&)> copy;
    } cases[] = {
        {"two messages in Mousepad's tabs", "mousepad", "Mousepad", true, "ctrl+Page_Up",
         "ctrl+Page_Down",
         [this](const std::string& folder, const std::u16string& id) {
             return messageCopy(folder, id);
         }},
        {"two attachments notes.txt in AbiWord's windows", "abiword", "Abiword", false, "", "",
         [this](const std::string& folder, const std::u16string& id) {
             return attachmentCopy(folder, "notes.txt", id);
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto suffix = std::to_string(round++);
        const auto first = c.copy("Aa11B" + suffix, u"01AA");
        const auto activeBefore = lastActive();
        const auto countBefore = activeCount();
        start({c.program, first.path.string()});
        const auto fileName = first.path.filename().string();
        const auto firstWindow = windowNaming(c.windowClass, fileName);
        ASSERT_NE(firstWindow, 0u);
        ASSERT_TRUE(itemActive(countBefore, first, activeBefore));

        const auto before = activeCount();
        const auto second = c.copy("Cc22D" + suffix, u"02BB");
        start({c.program, second.path.string()});
        std::uint32_t secondWindow = firstWindow;
        if (!c.tabs) {
            eventually(
                [&] {
                    const auto all = windows_.findAll(c.windowClass, [&](const std::string& title) {
                        return title.find(fileName) != std::string::npos;
                    });
                    secondWindow = all.size() > 1 ? all.back() : 0;
                    return secondWindow != 0;
                },
                kProgramStart);
            ASSERT_NE(secondWindow, 0u);
        }
        EXPECT_TRUE(itemActive(before, second, first.itemUrl));
        for (int turn = 0; turn < 2; ++turn) {
            auto since = activeCount();
            if (c.tabs) {
                keys(c.previous);
            } else {
                ASSERT_TRUE(display_.activate(firstWindow));
            }
            EXPECT_TRUE(itemActive(since, first)) << windows_.title(firstWindow);
            since = activeCount();
            if (c.tabs) {
                keys(c.next);
            } else {
                ASSERT_TRUE(display_.activate(secondWindow));
            }
            EXPECT_TRUE(itemActive(since, second)) << windows_.title(secondWindow);
        }
        programs_.clear();
    }
}

// A copy in one tab and a document in another of the same window (gedit
// with an attachment, Mousepad with a message): whichever tab is brought
// forward makes its own item or file active, both ways and again.
TEST_F(DesktopCopiesTest, ACopysTabAndADocumentsTabEachMakeTheirOwnActive) {
    const struct {
        const char* program;
        const char* windowClass;
        const char* previous;
        const char* next;
        bool message;
    } cases[] = {
        {"gedit", "Gedit", "ctrl+alt+Page_Up", "ctrl+alt+Page_Down", false},
        {"mousepad", "Mousepad", "ctrl+Page_Up", "ctrl+Page_Down", true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const auto suffix = std::to_string(round++);
        const auto copy = c.message ? messageCopy("Ee33F" + suffix, u"03CC")
                                    : attachmentCopy("Ee33F" + suffix, "figures-q3.txt", u"03CC");
        const auto memo = document(std::string("memo-") + c.program + ".txt");
        const auto activeBefore = lastActive();
        const auto countBefore = activeCount();
        start({c.program, copy.path.string()});
        const auto window = windowNaming(c.windowClass, copy.path.filename().string());
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(itemActive(countBefore, copy, activeBefore));
        const auto before = activeCount();
        start({c.program, memo.string()});
        EXPECT_TRUE(madeActiveExactly("URL", before, fileUrl(memo), copy.itemUrl))
            << windows_.title(window);
        for (int turn = 0; turn < 2; ++turn) {
            auto since = activeCount();
            keys(c.previous);
            EXPECT_TRUE(itemActive(since, copy)) << windows_.title(window);
            since = activeCount();
            keys(c.next);
            EXPECT_TRUE(madeActiveExactly("URL", since, fileUrl(memo))) << windows_.title(window);
        }
        EXPECT_TRUE(relations().empty()) << ::testing::PrintToString(relations());
        programs_.clear();
    }
}

// Versions of one document share their own title, which qpdfview shows in
// place of a name: of its open files of the title it shows, the one it
// opened last is followed, also when it opens it in front without any
// change of title.
TEST_F(DesktopTabsTest, OfTwoPdfsOfOneTitleTheViewerOpenedLastIsFollowed) {
    const auto march = document("minutes-march.pdf", onePagePdf("(Board Meeting Minutes)"));
    const auto may = document("minutes-may.pdf", onePagePdf("(Board Meeting Minutes)"));
    const auto plan = document("plan-b.pdf", onePagePdf("(Plan B)"));
    start({"qpdfview", "--unique", march.string()});
    const auto window = windowNaming("qpdfview", "Board Meeting Minutes - qpdfview");
    ASSERT_TRUE(activates(window, march));
    EXPECT_TRUE(opensInTab({"qpdfview", "--unique", may.string()}, window, may));
    EXPECT_TRUE(opensInTab({"qpdfview", "--unique", plan.string()}, window, plan));
    auto before = activeFields("Path").size();
    keys("ctrl+shift+Tab");
    EXPECT_TRUE(announcedExactly(before, may)) << windows_.title(window);
    before = activeFields("Path").size();
    keys("ctrl+Tab");
    EXPECT_TRUE(announcedExactly(before, plan)) << windows_.title(window);
    EXPECT_TRUE(relations().empty()) << ::testing::PrintToString(relations());
}

// On the desktop's bus qpdfview describes each tab by its file's full path
// and marks the one in front: of two PDFs of one title in two folders, the
// tab brought to the front makes exactly its file active, both ways, while
// the window's title stays as it was.
TEST_F(DialogsOnTheBusTest, TwoPdfsOfOneTitleInQpdfviewAreToldApartByTheTabInFront) {
    fs::create_directories(documents() / "projA");
    fs::create_directories(documents() / "projB");
    const auto first = document("projA/annual-v1.pdf", onePagePdf("(Annual Budget Overview)"));
    const auto second = document("projB/annual-v2.pdf", onePagePdf("(Annual Budget Overview)"));
    start({"qpdfview", "--unique", first.string()});
    const auto window = windowNaming("qpdfview", "Annual Budget Overview - qpdfview");
    ASSERT_TRUE(activates(window, first));
    ASSERT_TRUE(opensInTab({"qpdfview", "--unique", second.string()}, window, second));
    const struct {
        const char* keys;
        fs::path inFront;
    } switches[] = {{"ctrl+shift+Tab", first},
                    {"ctrl+Tab", second},
                    {"ctrl+Tab", first},
                    {"ctrl+shift+Tab", second}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.keys);
        const auto before = activeFields("Path").size();
        keys(s.keys);
        EXPECT_TRUE(announcedExactly(before, s.inFront)) << windows_.title(window);
    }
    EXPECT_TRUE(relations().empty()) << ::testing::PrintToString(relations());
}

// The shell's programs on the same bus: a file manager's window, the
// desktop's icons and a browser's page. PCManFM (GTK 2) shows its views
// there through the toolkit's bridge module, as a desktop's session loads
// it; Firefox once the session asks for accessibility.
class ShellViewsOnTheBusTest : public DialogsOnTheBusTest {
protected:
    void SetUp() override {
        for (const char* program : {"pcmanfm", "firefox-esr", "python3"}) {
            ASSERT_TRUE(onPath(program))
                << program << " is missing: scripts/setup.sh installs scripts/packages.txt";
        }
        modules_ = std::make_unique<ScopedVariable>("GTK_MODULES", "gail:atk-bridge");
        accessibility_ = std::make_unique<ScopedVariable>("GNOME_ACCESSIBILITY", "1");
        DialogsOnTheBusTest::SetUp();
    }
    void TearDown() override {
        DialogsOnTheBusTest::TearDown();
        accessibility_.reset();
        modules_.reset();
    }

    std::vector<std::string> pathsSince(std::size_t before) {
        const auto paths = activeFields("Path");
        return {paths.begin() + static_cast<std::ptrdiff_t>(std::min(before, paths.size())),
                paths.end()};
    }
    // The items made active since: a file by its path, any other by its URL.
    std::vector<std::string> itemsSince(std::size_t before) {
        auto items = pathsSince(before);
        const auto urls = activeFields("URL");
        for (std::size_t n = 0; n < items.size(); ++n) {
            if (items[n] == "-") {
                items[n] = urls[before + n];
            }
        }
        return items;
    }

    // PCManFM's desktop, started and shown; its process, to ask whether it
    // still runs.
    pid_t startDesktop() {
        start({"pcmanfm", "--desktop"});
        const auto process = programs_.back()->pid();
        EXPECT_NE(windowOf("Pcmanfm", [](const std::string& title) { return title == "pcmanfm"; }),
                  0u);
        return process;
    }
    static bool runs(pid_t process) {
        int status = 0;
        return ::waitpid(process, &status, WNOHANG) == 0;
    }

    std::unique_ptr<ScopedVariable> modules_;
    std::unique_ptr<ScopedVariable> accessibility_;
};

// A person moves through a folder window's files, or the desktop's icons,
// with the keyboard: each file selected alone is made active once, however
// long it stays selected; a folder, or several files at once, make nothing
// active, and after several the file selected alone is made active again.
// On the desktop the same icon selected again makes nothing new; another
// icon between makes it active once more.
TEST_F(ShellViewsOnTheBusTest, TheFileSelectedInAFolderWindowOrOnTheDesktopIsMadeActiveOnce) {
    const auto folder = documents() / "Dossier été";
    fs::create_directories(folder / "a-folder");
    const auto plan = folder / "b-Plan de réunion.txt";
    const auto notes = folder / "c-notes.txt";
    std::ofstream(plan) << "plan\n";
    std::ofstream(notes) << "notes\n";
    const auto desktop = home() / "Desktop";
    fs::create_directories(desktop / "Proj");
    const auto icon = desktop / "Plan.txt";
    std::ofstream(icon) << "icon\n";

    const std::string severalFiles = "the folder window shows no one file any more";
    const struct Step {
        const char* keys;
        fs::path made;    // the file this step makes active, if any
        std::string said; // a line the watcher says at this step, if any
    } folderSteps[] =
        {
            {"Home", {}, ""}, // a folder
            {"Right", plan, ""}, {"End", notes, ""}, {"ctrl+a", {}, severalFiles},
            {"End", notes, ""},
        },
      desktopSteps[] = {
          {"Home", {}, ""}, // the first icon has the keyboard, unselected
          {"Down", icon, ""},
          {"ctrl+space", {}, ""}, // unselected
          {"ctrl+space", {}, ""}, // the same icon again
          {"Up", {}, "desktop icon \"Proj\" selected"},
          {"Down", icon, ""},
      };
    const struct {
        const char* name;
        std::vector<std::string> command;
        std::string title;
        std::span<const Step> steps;
    } cases[] = {
        {"folder window", {"pcmanfm", folder.string()}, "Dossier été", folderSteps},
        {"desktop", {"pcmanfm", "--desktop"}, "pcmanfm", desktopSteps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.command);
        const auto window =
            windowOf("Pcmanfm", [&](const std::string& title) { return title == c.title; });
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(eventually([&] { return display_.activate(window); }));
        const auto before = activeFields("Path").size();
        std::vector<std::string> expected;
        for (const auto& step : c.steps) {
            const auto saidBefore = step.said.empty() ? 0 : said(step.said);
            keys(step.keys);
            if (!step.made.empty()) {
                expected.push_back(step.made.string());
                EXPECT_TRUE(eventually([&] { return pathsSince(before) == expected; }))
                    << step.keys << ": " << ::testing::PrintToString(pathsSince(before));
            }
            if (!step.said.empty()) {
                EXPECT_TRUE(eventually([&] { return said(step.said) > saidBefore; }))
                    << step.keys << ": " << readFile(watcherLog());
            }
        }
        EXPECT_EQ(pathsSince(before), expected);
        programs_.clear();
    }
}

// PCManFM's desktop and its folder windows are one program, which builds an
// icon for each file new on the desktop. Files made on the desktop while a
// folder window of it is followed leave the program running, and its
// window's selection is still made active as it changes.
TEST_F(ShellViewsOnTheBusTest, FilesMadeOnTheDesktopWhileItsFolderWindowIsFollowedLeaveItRunning) {
    const auto folder = documents() / "Dossier";
    fs::create_directories(folder / "a-folder");
    const auto plan = folder / "b-plan.txt";
    const auto notes = folder / "c-notes.txt";
    std::ofstream(plan) << "plan\n";
    std::ofstream(notes) << "notes\n";
    const auto desktop = home() / "Desktop";
    fs::create_directories(desktop);

    const auto pcmanfm = startDesktop();
    ASSERT_FALSE(HasFailure());
    // Opened by the running program, in a window of its own.
    start({"pcmanfm", folder.string()});
    const auto window =
        windowOf("Pcmanfm", [](const std::string& title) { return title == "Dossier"; });
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(eventually([&] { return display_.activate(window); }));
    const auto before = activeFields("Path").size();
    keys("Home");
    keys("Right");
    EXPECT_TRUE(eventually([&] { return pathsSince(before) == std::vector{plan.string()}; }))
        << ::testing::PrintToString(pathsSince(before));
    for (int n = 1; n <= 5; ++n) {
        std::ofstream(desktop / ("Nouveau " + std::to_string(n) + ".txt")) << "new\n";
    }
    keys("End");
    EXPECT_TRUE(eventually([&] {
        return pathsSince(before) == std::vector{plan.string(), notes.string()};
    })) << ::testing::PrintToString(pathsSince(before));
    EXPECT_TRUE(runs(pcmanfm)) << "PCManFM ended";
}

// A document saved through gedit's Save As onto the desktop, whose icon
// PCManFM's desktop then builds, leaves the desktop running; the name typed
// is still the document's new file.
TEST_F(ShellViewsOnTheBusTest, ADocumentSavedOntoTheDesktopLeavesItRunning) {
    const auto desktop = home() / "Desktop";
    fs::create_directories(desktop);
    const auto pcmanfm = startDesktop();
    ASSERT_FALSE(HasFailure());
    const auto original = document("draft.txt", "draft\n");
    const auto saved = desktop / "draft-final.txt";
    const auto before = relations().size();
    start({"gedit", original.string()});
    const auto window = windowNaming("Gedit", "draft.txt");
    ASSERT_TRUE(activates(window, original));
    ASSERT_NE(saveDialog("Gedit", "Save As"), 0u);
    keys("ctrl+a");
    type(saved.string());
    keys("Return");
    ASSERT_TRUE(eventually([&] { return fs::exists(saved); }, kProgramStart));
    const std::string expected = "Revision " + fileUrl(original) + " " + fileUrl(saved);
    EXPECT_TRUE(eventually([&] {
        const auto found = relationsSince(before);
        return std::find(found.begin(), found.end(), expected) != found.end();
    })) << ::testing::PrintToString(relationsSince(before));
    EXPECT_TRUE(runs(pcmanfm)) << "PCManFM ended";
}

// The page Firefox shows is made active once: a local page as its file, a
// page of a web server as its address, never as a path, whatever its
// address escapes (line breaks, a NUL, a way up to another file); the same
// page loaded again makes nothing new, and the other tab shown again makes
// its page active again.
TEST_F(ShellViewsOnTheBusTest, ThePageFirefoxShowsIsMadeActiveOnce) {
    const auto site = documents() / "Site été";
    fs::create_directories(site);
    const auto plan = site / "plan.html";
    std::ofstream(plan) << "<html><head><title>Plan page</title></head><body>plan</body></html>\n";
    std::ofstream(site / "minutes.html")
        << "<html><head><title>Minutes page</title></head><body>minutes</body></html>\n";
    std::ofstream(site / "ctl.html")
        << "<html><head><title>Control page</title></head><body>ctl</body></html>\n";
    // A profile of the test's own, without the first start's own pages.
    const auto profile = home() / "firefox";
    fs::create_directories(profile);
    std::ofstream(profile / "user.js")
        << "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
           "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
           "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
           "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
           "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n";
    Child server({"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                  site.string()},
                 "", true);
    // "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
    const auto serving = server.ask("");
    const auto at = serving.find("(http://");
    ASSERT_NE(at, std::string::npos) << serving;
    const auto served = serving.substr(at + 1, serving.find(')', at) - at - 1);
    const auto minutes = served + "minutes.html";
    const auto control = served + "ctl.html?a=%0A%0D%00/../../etc/shadow&b=1";

    // The local page's address as a browser takes it, its bytes escaped.
    std::string address = "file://";
    for (const char byte : plan.string()) {
        const auto unit = static_cast<unsigned char>(byte);
        if (std::isalnum(unit) != 0 || std::strchr("/-._~", byte) != nullptr) {
            address.push_back(byte);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", unit);
            address += escaped;
        }
    }
    start({"firefox-esr", "--profile", profile.string(), address});
    const auto window = windowNaming("firefox-esr", "Plan page");
    ASSERT_TRUE(activates(window, plan));
    const auto before = activeFields("Path").size();
    // A link followed from another program opens in a tab of the running
    // window; closing that tab shows the local page again.
    start({"firefox-esr", "--profile", profile.string(), minutes});
    ASSERT_NE(windowNaming("firefox-esr", "Minutes page"), 0u);
    EXPECT_TRUE(eventually([&] { return !pathsSince(before).empty(); }));
    keys("F5");
    keys("ctrl+w");
    ASSERT_NE(windowNaming("firefox-esr", "Plan page"), 0u);
    EXPECT_TRUE(eventually([&] { return itemsSince(before).size() >= 2; }));
    EXPECT_EQ(itemsSince(before), (std::vector<std::string>{minutes, plan.string()}));

    start({"firefox-esr", "--profile", profile.string(), control});
    ASSERT_NE(windowNaming("firefox-esr", "Control page"), 0u);
    EXPECT_TRUE(eventually([&] { return itemsSince(before).size() >= 3; }));
    EXPECT_EQ(itemsSince(before), (std::vector<std::string>{minutes, plan.string(), control}));
    EXPECT_EQ(activeFields("Path").back(), "-");
    EXPECT_EQ(activeFields("Name").back(), "ctl.html");
}

} // namespace
} // namespace orvane::watcher
