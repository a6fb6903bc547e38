#pragma once

// The real Evolution on a private X display, with the add-in's module
// loaded as Evolution loads it (from its modules folder, here a private
// mount of a folder that holds Evolution's own modules and ours), reading a
// Maildir of the user's mail profile; orvhelper follows it against a
// private stand-in. What a person does in Evolution (clicks and keys through
// the X server's test extension) makes the gathered message active.

#include "ClientWindows.h"
#include "MainMod.h"
#include "OrvHelperFixture.h"

#include <csignal>
#include <functional>
#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/maildir/MessageEntryId.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <orvane/platform/shell/EvolutionView.h>
#include <orvane/watchrecords/HookMessages.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vestrel/testing/ScopedVariable.h>

namespace orvane::addin::evolution {

using platform::desktop::testing::Child;
using platform::desktop::testing::ClientWindows;
using platform::desktop::testing::XDisplay;
using watcher::OrvHelperProgramTest;
using watcher::readFile;

namespace fs = std::filesystem;
namespace maildir = platform::mapi::maildir;
namespace process = platform::process;
using namespace std::chrono_literals;

inline constexpr auto kEvolutionStart = 90s;
inline constexpr const char* kEvolutionModules = "/usr/lib/evolution/modules";
inline constexpr const char* kClearActive = "VovavAroziRPCInterface.clearActiveNoun";
// The file attached to the first message.
inline constexpr const char* kAttachment = "notes.txt";

// A point of the message list below its rows, in Evolution's main window at
// the size the test gives it: a click there gives the list the focus and
// selects nothing, wherever bars above the list put its rows.
inline constexpr int kListLeft = 420;
inline constexpr int kBelowTheRows = 420;

inline bool onPath(const std::string& program) {
    Child probe({"sh", "-c", "command -v \"$0\" >/dev/null", program}, "", false);
    return probe.wait() == 0;
}

// The message's entry identifier as the crawler gathered it, of the inbox
// or of the Maildir++ folder dir.
inline std::u16string gatheredEntryId(const fs::path& store, const std::string& unique,
                                      const std::string& dir = "") {
    const auto id = maildir::messageEntryId(store, dir, unique);
    std::string hex(2 * id.size() + 1, '\0');
    platform::mapi::HexFromBin(id.data(), static_cast<int>(id.size()), hex.data());
    hex.pop_back();
    return vestrel::fromNarrow(hex, vestrel::kEncodingAscii);
}

// The message's address as the crawler gathered it.
inline std::string gatheredUrl(const fs::path& store, const std::string& unique,
                               const std::string& dir = "") {
    return vestrel::toNarrow(vestrel::makeMessageUrl(gatheredEntryId(store, unique, dir)),
                             vestrel::kEncodingUtf8);
}

// A message; with an attachment's name, a text file of that name attached.
inline void writeMessage(const fs::path& folder, const std::string& unique,
                         const std::string& subject, int minute,
                         const std::string& attachment = "") {
    fs::create_directories(folder / "cur");
    fs::create_directories(folder / "new");
    fs::create_directories(folder / "tmp");
    std::ofstream message(folder / "cur" / (unique + ":2,S"));
    message << "From: Ann <ann@example.com>\nTo: Bob <bob@example.com>\nSubject: " << subject
            << "\nDate: Mon, 6 Nov 2023 10:0" << minute << ":00 +0000\nMessage-ID: <" << unique
            << "@example.com>\n";
    if (attachment.empty()) {
        message << "\nAbout " << subject << "\n";
        return;
    }
    message << "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"part\"\n\n--part\n"
               "Content-Type: text/plain\n\nAbout "
            << subject << "\n--part\nContent-Type: text/plain; name=\"" << attachment
            << "\"\nContent-Disposition: attachment; filename=\"" << attachment
            << "\"\n\nThe numbers.\n--part--\n";
}

// A Maildir account of Evolution's, written as its data server reads
// accounts: the account, its identity and its transport.
inline void writeAccount(const fs::path& sources, const std::string& uid, const std::string& name,
                         const fs::path& maildir) {
    fs::create_directories(sources);
    std::ofstream(sources / (uid + ".source"))
        << "[Data Source]\nDisplayName=" << name
        << "\nEnabled=true\nParent=\n\n[Mail Account]\nBackendName=maildir\nIdentityUid=" << uid
        << "-identity\nNeedsInitialSetup=false\n\n[Maildir Backend]\nPath=" << maildir.string()
        << "\nFilterInbox=false\n";
    std::ofstream(sources / (uid + "-identity.source"))
        << "[Data Source]\nDisplayName=Bob\nEnabled=true\nParent=" << uid
        << "\n\n[Mail Identity]\nAddress=bob@example.com\nName=Bob\n\n[Mail Submission]\n"
           "TransportUid="
        << uid << "-transport\n";
    std::ofstream(sources / (uid + "-transport.source"))
        << "[Data Source]\nDisplayName=Bob\nEnabled=true\nParent=" << uid
        << "\n\n[Mail Transport]\nBackendName=sendmail\n";
}

class EvolutionAddInTest : public OrvHelperProgramTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "Evolution loads modules only from " << kEvolutionModules
                         << ": the test mounts its own folder there, which needs root";
        }
        for (const char* program : {"evolution", "unshare", "dbus-run-session", "xdotool"}) {
            if (!onPath(program)) {
                GTEST_SKIP() << program
                             << " is missing: scripts/setup.sh installs scripts/packages.txt";
            }
        }
        {
            Child probe({"unshare", "-m", "mount", "--bind", "/", "/mnt"}, "", false);
            if (probe.wait() != 0) {
                GTEST_SKIP() << "no private mount namespace here (unshare -m with mount --bind "
                                "failed): the test cannot put its modules folder before Evolution";
            }
        }
        if (!fs::exists(EVOLUTION_MODULE)) {
            GTEST_SKIP() << "module-orvane.so was not built (Evolution's headers are missing)";
        }
        OrvHelperProgramTest::SetUp();
        writeMessage(store(), "1700000001.M1P1.host", "Plan number 1", 1, kAttachment);
        writeMessage(store(), "1700000002.M2P1.host", "Plan number 2", 2);
        first = gatheredUrl(store(), "1700000001.M1P1.host");
        second = gatheredUrl(store(), "1700000002.M2P1.host");
        writeMessage(elsewhere(), "1700000003.M3P1.host", "Not gathered", 3);
        fs::create_directories(config() / "orvane");
        std::ofstream(config() / "orvane" / "mail-profiles.conf")
            << "[Work]\ndefault = yes\nstore Work mail = " << store().string() << "\n";
        writeAccount(config() / "evolution" / "sources", "orvane-gathered", "Gathered mail",
                     store());
        writeAccount(config() / "evolution" / "sources", "orvane-elsewhere", "Other mail",
                     elsewhere());
        // Evolution's own modules (copies: links would lead back into the
        // folder the mount covers) and ours, where the private mount puts
        // them; the first-run assistant is left out, as the accounts are
        // there already.
        fs::create_directories(modules());
        for (const auto& entry : fs::directory_iterator(kEvolutionModules)) {
            if (entry.path().filename() != "module-startup-wizard.so") {
                fs::copy_file(entry.path(), modules() / entry.path().filename());
            }
        }
        fs::copy_file(EVOLUTION_MODULE, modules() / "module-orvane.so");
        watcher_ = startOnDisplay(display_);
    }

    void TearDown() override {
        // The windows Evolution showed as the test failed, a dialog among
        // them say, before they go with it.
        std::vector<std::string> shown;
        if (HasFailure()) {
            for (const auto window : evolutionWindows()) {
                shown.push_back(windows_.title(window));
            }
        }
        stopEvolution();
        watcher_.terminate();
        if (HasFailure()) {
            std::cerr << "Evolution's windows: " << ::testing::PrintToString(shown) << "\n";
            std::cerr << "Evolution said:\n" << readFile(evolutionLog());
        }
    }

    fs::path home() const { return layout_.home(); }
    fs::path config() const { return layout_.folder().path() / "config"; }
    fs::path store() const { return home() / "Maildir"; }
    fs::path elsewhere() const { return home() / "Other"; }
    fs::path modules() const { return layout_.folder().path() / "evolution-modules"; }
    fs::path evolutionLog() const { return layout_.folder().path() / "evolution.log"; }
    // The address of Evolution's session bus, written once the bus is up.
    fs::path busFile() const { return layout_.folder().path() / "evolution.bus"; }

    // Evolution with the folder of the account shown, in a session of its
    // own (its D-Bus session and the data server it starts), all of which
    // ends with the test; a program of the test's desktop session reaches
    // it with the bus address in busFile. Another component (contacts,
    // calendar) is shown when named, its window found by the text its
    // title holds.
    std::uint32_t startEvolution(const std::string& account, const std::string& component = "mail",
                                 const std::string& shown = "Inbox") {
        const auto state = config() / "evolution" / "mail";
        fs::create_directories(state);
        // Where Evolution puts the attachments it opens: gone with the test.
        fs::create_directories(layout_.folder().path() / "tmp");
        std::ofstream(state / "state.ini")
            << "[Folder Tree]\nSelected=folder://" << account << "/Inbox\n";
        const auto folder = layout_.folder().path();
        const std::string script =
            "mount --bind \"$1\" " + std::string(kEvolutionModules) +
            " || exit 97\nexec >>\"$2\" 2>&1\nexec dbus-run-session -- sh -c 'printf %s "
            "\"$DBUS_SESSION_BUS_ADDRESS\" >\"$0.part\" && mv \"$0.part\" \"$0\" && exec evolution "
            "--component=\"$1\"' \"$3\" \"$4\"";
        evolution_ = Child(
            {"setsid", "env", "HOME=" + home().string(), "XDG_CONFIG_HOME=" + config().string(),
             "XDG_DATA_HOME=" + (folder / "data").string(),
             "XDG_CACHE_HOME=" + (folder / "cache").string(), "TMPDIR=" + (folder / "tmp").string(),
             "ORVANE_RUNTIME_DIR=" + layout_.runtime().string(), "GSETTINGS_BACKEND=keyfile",
             "unshare", "-m", "sh", "-c", script, "sh", modules().string(), evolutionLog().string(),
             busFile().string(), component},
            display_.name(), false);
        const std::uint32_t window = evolutionWindow(shown);
        if (window != 0) {
            xdotool({"windowmove", "--sync", std::to_string(window), "0", "0"});
            xdotool({"windowsize", "--sync", std::to_string(window), "1000", "740"});
            display_.activate(window);
        }
        return window;
    }

    std::vector<std::uint32_t> evolutionWindows() {
        return windows_.findAll("Evolution", [](const std::string&) { return true; });
    }

    // Waits for Evolution's window whose title holds the text.
    std::uint32_t evolutionWindow(const std::string& text) {
        std::uint32_t window = 0;
        vestrel::testing::eventually(
            [&] {
                return (window = windows_.find("Evolution", [&](const std::string& title) {
                           return title.find(text) != std::string::npos;
                       })) != 0;
            },
            kEvolutionStart);
        return window;
    }

    // Evolution and everything its session started (its bus, data server
    // and helpers): the process group that setsid made. Nothing of it is
    // kept, so it is ended at once.
    void stopEvolution() {
        const pid_t group = evolution_.pid();
        if (group <= 0) {
            return;
        }
        ::kill(-group, SIGKILL);
        evolution_.wait();
        // Its windows gone too, so an Evolution started after is found by
        // its own.
        (void)vestrel::testing::eventually([&] { return evolutionWindows().empty(); });
    }

    // Evolution's command line given to the Evolution running, as a program
    // of its desktop session would give it ("mid:<id>", "folder:<uri>"):
    // true once that second evolution handed it on and ended.
    bool askEvolution(const std::string& uri) {
        const auto folder = layout_.folder().path();
        Child ask({"timeout", "60", "env", "DBUS_SESSION_BUS_ADDRESS=" + readFile(busFile()),
                   "HOME=" + home().string(), "XDG_CONFIG_HOME=" + config().string(),
                   "XDG_DATA_HOME=" + (folder / "data").string(),
                   "XDG_CACHE_HOME=" + (folder / "cache").string(), "GSETTINGS_BACKEND=keyfile",
                   "evolution", uri},
                  display_.name(), false);
        return ask.wait() == 0;
    }

    bool xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Child tool(argv, display_.name(), false);
        return tool.wait() == 0;
    }
    bool key(const std::string& combination) {
        return xdotool({"key", "--clearmodifiers", combination});
    }
    // Selects with the keyboard in the message list, which a click gives the
    // focus (Home the first message, End the last), until the message
    // selected is the active item: Evolution fills the list only after its
    // window shows the folder, and a key pressed before selects nothing.
    ::testing::AssertionResult selects(std::uint32_t window, const std::string& combination,
                                       const std::string& url) {
        if (!xdotool({"mousemove", "--window", std::to_string(window), std::to_string(kListLeft),
                      std::to_string(kBelowTheRows), "click", "1"})) {
            return ::testing::AssertionFailure() << "no click";
        }
        const auto pressAndRest = [&] {
            key(combination);
            vestrel::testing::Rest{500ms}();
        };
        return madeActive("URL", url, kEvolutionStart, pressAndRest);
    }

    // Waits until the value is the last one made active, doing step
    // between two looks.
    ::testing::AssertionResult
    madeActive(const char* field, const std::string& value,
               std::chrono::steady_clock::duration patience = std::chrono::seconds(60),
               const std::function<void()>& step = vestrel::testing::Rest{}) {
        if (vestrel::testing::eventually(
                [&] {
                    const auto values = activeFields(field);
                    return !values.empty() && values.back() == value;
                },
                patience, step)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "made active: " << ::testing::PrintToString(activeFields(field));
    }

    // Types the text into the window's field that focus gives the keys,
    // all of it anew, until it is the name made active: on a busy machine
    // the keys typed as a window shows can miss its field, and the window
    // is brought to the front and the field given the keys again.
    ::testing::AssertionResult
    typedAsName(std::uint32_t window, const std::function<void()>& focus, const std::string& text,
                std::chrono::steady_clock::duration patience = kEvolutionStart) {
        const auto type = [&] {
            display_.activate(window);
            focus();
            key("ctrl+a");
            xdotool({"type", "--delay", "30", text});
            vestrel::testing::Rest{3s}();
        };
        return madeActive("Name", text, patience, type);
    }

    // How bright a part of the screen is, 0 black to 1 white; 1 when it
    // cannot be read.
    double meanBrightness(int left, int top, int width, int height) {
        const auto answer = layout_.folder().path() / "brightness.txt";
        Child grab({"import", "-window", "root", "-crop",
                    std::to_string(width) + "x" + std::to_string(height) + "+" +
                        std::to_string(left) + "+" + std::to_string(top),
                    "-format", "%[fx:mean]", "info:" + answer.string()},
                   display_.name(), false);
        if (grab.wait() != 0) {
            return 1;
        }
        try {
            return std::stod(readFile(answer));
        } catch (const std::exception&) {
            return 1;
        }
    }

    // Mousepad's window showing the attachment, 0 while there is none.
    std::uint32_t editorShowing() {
        return windows_.find("Mousepad", [](const std::string& title) {
            return title.find(kAttachment) != std::string::npos;
        });
    }

    // Does what opens the attachment until Mousepad shows it: Mousepad's
    // window, 0 when it never did.
    std::uint32_t openedInEditor(const std::function<void()>& open) {
        std::uint32_t editor = 0;
        (void)vestrel::testing::eventually([&] { return (editor = editorShowing()) != 0; },
                                           kEvolutionStart, open);
        return editor;
    }

    void screenshot(const std::string& name) {
        const auto images = fs::path(ORVANE_SOURCE_DIR) / "docs" / "images";
        Child grab({"import", "-window", "root", (images / (name + ".png")).string()},
                   display_.name(), false);
        EXPECT_EQ(grab.wait(), 0) << "imagemagick's import took no picture";
    }

    XDisplay display_;
    ClientWindows windows_{display_.name()};
    process::Process watcher_;
    Child evolution_;
    // The two gathered messages, as the crawler names them.
    std::string first;
    std::string second;
};

} // namespace orvane::addin::evolution
