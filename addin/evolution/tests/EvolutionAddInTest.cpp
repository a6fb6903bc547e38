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
#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/maildir/MessageEntryId.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <orvane/platform/shell/EvolutionView.h>
#include <orvane/watchrecords/HookMessages.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vestrel/testing/ScopedVariable.h>

namespace orvane::addin::evolution {
namespace {

using platform::desktop::testing::Child;
using platform::desktop::testing::ClientWindows;
using platform::desktop::testing::XDisplay;
using watcher::OrvHelperProgramTest;
using watcher::readFile;

namespace fs = std::filesystem;
namespace maildir = platform::mapi::maildir;
namespace process = platform::process;
using namespace std::chrono_literals;

constexpr auto kEvolutionStart = 90s;
constexpr const char* kEvolutionModules = "/usr/lib/evolution/modules";
constexpr const char* kClearActive = "VovavAroziRPCInterface.clearActiveNoun";
// The file attached to the first message.
constexpr const char* kAttachment = "notes.txt";

// A point of the message list below its rows, in Evolution's main window at
// the size the test gives it: a click there gives the list the focus and
// selects nothing, wherever bars above the list put its rows.
constexpr int kListLeft = 420;
constexpr int kBelowTheRows = 420;

bool onPath(const std::string& program) {
    Child probe({"sh", "-c", "command -v \"$0\" >/dev/null", program}, "", false);
    return probe.wait() == 0;
}

// The message's entry identifier as the crawler gathered it.
std::u16string gatheredEntryId(const fs::path& store, const std::string& unique) {
    const auto id = maildir::messageEntryId(store, "", unique);
    std::string hex(2 * id.size() + 1, '\0');
    platform::mapi::HexFromBin(id.data(), static_cast<int>(id.size()), hex.data());
    hex.pop_back();
    return vestrel::fromNarrow(hex, vestrel::kEncodingAscii);
}

// The message's address as the crawler gathered it.
std::string gatheredUrl(const fs::path& store, const std::string& unique) {
    return vestrel::toNarrow(vestrel::makeMessageUrl(gatheredEntryId(store, unique)),
                             vestrel::kEncodingUtf8);
}

// A message; with an attachment's name, a text file of that name attached.
void writeMessage(const fs::path& folder, const std::string& unique, const std::string& subject,
                  int minute, const std::string& attachment = "") {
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
void writeAccount(const fs::path& sources, const std::string& uid, const std::string& name,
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
        stopEvolution();
        watcher_.terminate();
        if (HasFailure()) {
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
    // it with the bus address in busFile.
    std::uint32_t startEvolution(const std::string& account) {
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
            "--component=mail' \"$3\"";
        evolution_ = Child(
            {"setsid", "env", "HOME=" + home().string(), "XDG_CONFIG_HOME=" + config().string(),
             "XDG_DATA_HOME=" + (folder / "data").string(),
             "XDG_CACHE_HOME=" + (folder / "cache").string(), "TMPDIR=" + (folder / "tmp").string(),
             "ORVANE_RUNTIME_DIR=" + layout_.runtime().string(), "GSETTINGS_BACKEND=keyfile",
             "unshare", "-m", "sh", "-c", script, "sh", modules().string(), evolutionLog().string(),
             busFile().string()},
            display_.name(), false);
        const std::uint32_t window = evolutionWindow("Inbox");
        if (window != 0) {
            xdotool({"windowmove", "--sync", std::to_string(window), "0", "0"});
            xdotool({"windowsize", "--sync", std::to_string(window), "1000", "740"});
            display_.activate(window);
        }
        return window;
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
        if (vestrel::testing::eventually(
                [&] {
                    const auto values = activeFields("URL");
                    return !values.empty() && values.back() == url;
                },
                kEvolutionStart, pressAndRest)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "made active: " << ::testing::PrintToString(activeFields("URL"));
    }

    // Waits until the value is the last one made active.
    ::testing::AssertionResult madeActive(const char* field, const std::string& value) {
        if (vestrel::testing::eventually([&] {
                const auto values = activeFields(field);
                return !values.empty() && values.back() == value;
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "made active: " << ::testing::PrintToString(activeFields(field));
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

// One message selected is the gathered message; another then is that one;
// two selected are no single item, so the active item is let go and no
// other message is made active.
TEST_F(EvolutionAddInTest, TheSelectedMessageIsTheGatheredOne) {
    const auto window = startEvolution("orvane-gathered");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(window, "Home", first));
    screenshot("evolution-message-selected");
    ASSERT_TRUE(key("End"));
    EXPECT_TRUE(madeActive("URL", second));

    const auto made = activeFields("URL").size();
    const int cleared = calls(kClearActive);
    ASSERT_TRUE(key("shift+Home"));
    EXPECT_TRUE(vestrel::testing::eventually([&] { return calls(kClearActive) > cleared; }))
        << "two selected messages did not let the active item go";
    // Evolution tells of the message it shows more than once as it loads
    // it: only that one may have been made active again meanwhile.
    const auto values = activeFields("URL");
    for (auto value = values.begin() + static_cast<std::ptrdiff_t>(made); value != values.end();
         ++value) {
        EXPECT_EQ(*value, second) << "a message was made active for two selected";
    }
}

// A message opened in its own window is that message again whenever its
// window comes to the front, and the main window, brought back, is the
// message selected there.
TEST_F(EvolutionAddInTest, EachWindowBroughtBackIsItsMessageAgain) {
    const auto main = startEvolution("orvane-gathered");
    ASSERT_NE(main, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(main, "Home", first));

    const auto before = activeFields("URL").size();
    ASSERT_TRUE(key("ctrl+o"));
    const std::uint32_t opened = evolutionWindow("Plan number 1");
    ASSERT_NE(opened, 0u) << "the message did not open in its own window";
    // The window shows the message only once Evolution has read it: until
    // then it is a view of no message, which it would show again when
    // brought back.
    EXPECT_TRUE(vestrel::testing::eventually([&] {
        const auto values = activeFields("URL");
        return values.size() > before && values.back() == first;
    })) << "the opened message was not made active";

    ASSERT_TRUE(display_.activate(main));
    ASSERT_TRUE(key("End"));
    EXPECT_TRUE(madeActive("URL", second));
    ASSERT_TRUE(display_.activate(opened));
    EXPECT_TRUE(madeActive("URL", first));
    ASSERT_TRUE(display_.activate(main));
    EXPECT_TRUE(madeActive("URL", second));
}

// A message of an account whose Maildir is none of the profile's stores
// is never made active; the composer then started makes the message being
// written active, named by the subject typed into it.
TEST_F(EvolutionAddInTest, AMessageOutsideTheStoresIsNothingAndTheComposerIsANewMessage) {
    const auto window = startEvolution("orvane-elsewhere");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(window), std::to_string(kListLeft),
                         std::to_string(kBelowTheRows), "click", "1"}));
    ASSERT_TRUE(key("Home"));

    ASSERT_TRUE(key("ctrl+n"));
    const std::uint32_t composer = evolutionWindow("Compose Message");
    ASSERT_NE(composer, 0u) << "no composer";
    display_.activate(composer);
    ASSERT_TRUE(key("alt+u"));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "Budget talk"}));
    EXPECT_TRUE(madeActive("Name", "Budget talk"));
    for (const auto& url : activeFields("URL")) {
        EXPECT_EQ(url, "-") << "a message was made active";
    }
}

// An attachment saved from the message shown is announced: named by its
// file name, with the gathered message's entry identifier and the name
// Evolution shows for it.
TEST_F(EvolutionAddInTest, AnAttachmentSavedFromTheMessageIsAnnounced) {
    const auto window = startEvolution("orvane-gathered");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(window, "Home", first));
    // What the watcher would find in the user's registry for the name.
    namespace registry = platform::registry;
    platform::registry::HiveLocations locations;
    locations.userFolder = config() / "orvane";
    locations.machineFolder = layout_.folder().path() / "machine-registry";
    const auto announced = [&]() -> std::optional<std::vector<std::uint8_t>> {
        registry::RegistryKey key;
        registry::RegistryValue value;
        if (registry::RegistryKey::root(registry::RootKey::currentUser, locations)
                    .open(watcher::kAttachmentKeyPath, registry::kKeyRead, key) != 0 ||
            key.queryValue(u"notes.txt", value) != 0) {
            return std::nullopt;
        }
        return value.data;
    };
    EXPECT_FALSE(announced()) << "announced before anything was saved";

    // The attachment bar's button below the message, which asks where to
    // save it: Evolution shows the bar only once it has read the message, so
    // the button is clicked until the attachment is announced.
    const auto clickSave = [&] {
        xdotool({"mousemove", "--window", std::to_string(window), "457", "669", "click", "1"});
        vestrel::testing::Rest{500ms}();
    };
    EXPECT_TRUE(vestrel::testing::eventually([&] { return announced().has_value(); },
                                             kEvolutionStart, clickSave))
        << "saving the attachment announced nothing";
    screenshot("evolution-attachment-saved");
    EXPECT_EQ(announced(),
              announcementData(gatheredEntryId(store(), "1700000001.M1P1.host"), u"notes.txt"));
    key("Escape");
}

// An attachment opened from the message shown (a double click on it in the
// message's attachment bar) goes to the desktop's program for its type,
// Mousepad here; Mousepad's window showing it, in front, is that attachment
// of the gathered message made active.
TEST_F(EvolutionAddInTest, AnAttachmentOpenedFromTheMessageIsItsAttachmentInTheProgramsWindow) {
    std::ofstream(config() / "mimeapps.list")
        << "[Default Applications]\ntext/plain=org.xfce.mousepad.desktop\n";
    const auto window = startEvolution("orvane-gathered");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(window, "Home", first));
    const auto attachment = vestrel::toNarrow(
        vestrel::makeAttachmentUrl(gatheredEntryId(store(), "1700000001.M1P1.host"), u"notes.txt"),
        vestrel::kEncodingUtf8);

    // The bar shows the attachment's icon once opened (its arrow clicked),
    // which it can be only once Evolution has read the message.
    const auto iconShown = [&] { return meanBrightness(258, 612, 14, 30) < 0.8; };
    ASSERT_TRUE(vestrel::testing::eventually(iconShown, kEvolutionStart, [&] {
        xdotool({"mousemove", "--window", std::to_string(window), "219", "669", "click", "1"});
        vestrel::testing::Rest{1s}();
    })) << "the attachment bar showed no attachment";
    const auto editorShowing = [&] {
        return windows_.find("Mousepad", [](const std::string& title) {
            return title.find("notes.txt") != std::string::npos;
        });
    };
    std::uint32_t editor = 0;
    EXPECT_TRUE(vestrel::testing::eventually(
        [&] { return (editor = editorShowing()) != 0; }, kEvolutionStart,
        [&] {
            xdotool({"mousemove", "--window", std::to_string(window), "265", "628", "click",
                     "--repeat", "2", "1"});
            vestrel::testing::Rest{5s}();
        }))
        << "the attachment did not open in Mousepad";
    ASSERT_NE(editor, 0u);
    display_.activate(editor);
    EXPECT_TRUE(madeActive("URL", attachment));
    const auto names = activeFields("Name");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "notes.txt");
    xdotool({"windowmove", "--sync", std::to_string(editor), "520", "380"});
    xdotool({"windowsize", "--sync", std::to_string(editor), "500", "360"});
    screenshot("evolution-attachment-opened");
}

// A message opened from a legend, of the store that an account of
// Evolution's shows, is shown by Evolution (asked for it by Orvane as a
// program of the same desktop session would ask): it is the message
// selected in Evolution's search of all accounts, and so the gathered one
// made active again.
TEST_F(EvolutionAddInTest, AMessageOpenedFromALegendShowsInEvolution) {
    const auto window = startEvolution("orvane-gathered");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(window, "End", second));
    ASSERT_TRUE(fs::exists(busFile()));

    using vestrel::testing::ScopedVariable;
    const std::string bus = readFile(busFile());
    const auto folder = layout_.folder().path();
    const ScopedVariable session[] = {
        {"DISPLAY", display_.name().c_str()},
        {"DBUS_SESSION_BUS_ADDRESS", bus.c_str()},
        {"HOME", home().c_str()},
        {"XDG_CONFIG_HOME", config().c_str()},
        {"XDG_DATA_HOME", (folder / "data").c_str()},
        {"XDG_CACHE_HOME", (folder / "cache").c_str()},
        {"GSETTINGS_BACKEND", "keyfile"},
    };
    const auto before = activeFields("URL").size();
    ASSERT_TRUE(platform::shell::showInEvolution(store() / "cur" / "1700000001.M1P1.host:2,S",
                                                 "1700000001.M1P1.host@example.com"))
        << "Evolution was not asked for the message";
    EXPECT_TRUE(vestrel::testing::eventually(
        [&] {
            const auto values = activeFields("URL");
            return values.size() > before && values.back() == first;
        },
        kEvolutionStart))
        << "Evolution did not show the message: made active "
        << ::testing::PrintToString(activeFields("URL"));
    EXPECT_NE(evolutionWindow("All Account Search"), 0u) << "Evolution did not search for it";
    // The picture once the preview shows the message's headers (text where
    // "From:" stands) rather than that it is being read.
    (void)vestrel::testing::eventually([&] { return meanBrightness(250, 636, 40, 12) < 0.97; });
    screenshot("evolution-message-opened");
}

} // namespace
} // namespace orvane::addin::evolution
