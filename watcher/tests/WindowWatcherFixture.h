#pragma once

// A window watcher over a desktop model, with scripted office programs and
// shell windows, a registry and a desktop folder in a temporary folder, and
// a clock the test turns. Events are raised on the hub as the watcher's
// window would raise them; what the watcher announces is recorded.

#include "RecordingObserver.h"
#include "orvane/watcher/Properties.h"
#include "orvane/watcher/WindowWatcher.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/platform/automation/ScriptedActiveObjects.h>
#include <orvane/platform/automation/ScriptedObject.h>
#include <orvane/platform/desktop/DesktopModel.h>
#include <orvane/platform/registry/HiveLocations.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher::testing {

namespace registry = platform::registry;
using platform::automation::ScriptedActiveObjects;
using platform::automation::ScriptedObject;
using platform::desktop::DesktopModel;
using platform::desktop::windowSpec;
using C = EventHookCode;

inline std::string utf8(std::u16string_view text) {
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}
inline std::u16string utf16(const std::string& text) {
    return vestrel::fromNarrow(text, vestrel::kEncodingUtf8);
}

// FILETIME of a moment a number of seconds after a fixed day.
inline std::uint64_t fileTimeAt(std::int64_t seconds) {
    return 134'100'000'000'000'000ULL + static_cast<std::uint64_t>(seconds) * 10'000'000ULL;
}

// A scripted office document: its name, and its full name once saved.
inline std::shared_ptr<ScriptedObject> officeDocument(std::u16string name,
                                                      std::u16string fullName = {}) {
    auto document = std::make_shared<ScriptedObject>();
    document->set(u"Name", name).set(u"FullName", fullName.empty() ? name : fullName);
    return document;
}

// A recently-used list as programs write it, with one entry per (URI,
// modified) pair.
inline std::string xbel(const std::vector<std::pair<std::string, std::string>>& entries,
                        const std::string& program = "gedit") {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<xbel version=\"1.0\" "
                       "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                       "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const auto& [uri, modified] : entries) {
        text += "<bookmark href=\"" + uri + "\" added=\"" + modified + "\" modified=\"" + modified +
                "\" visited=\"" + modified +
                "\"><info><metadata owner=\"http://freedesktop.org\">"
                "<mime:mime-type type=\"text/plain\"/><bookmark:applications>"
                "<bookmark:application name=\"" +
                program + "\" exec=\"&apos;" + program +
                " %u&apos;\" "
                "modified=\"" +
                modified +
                "\" count=\"1\"/></bookmark:applications></metadata></info></bookmark>\n";
    }
    return text + "</xbel>\n";
}

class WindowWatcherFixture {
public:
    WindowWatcherFixture() {
        locations.userFolder = folder.path() / "user";
        locations.machineFolder = folder.path() / "machine";
        locations.runtimeFolder = folder.path() / "runtime";
        std::filesystem::create_directories(locations.runtimeFolder);
        std::filesystem::permissions(locations.runtimeFolder, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(desktopFolder());
        currentUser = registry::RegistryKey::root(registry::RootKey::currentUser, locations);
        auto& rules = Properties::instance();
        rules.loadApplications(builtInStrings());
        rules.loadClassLists(builtInStrings());
        rules.loadDialogTitles(builtInStrings());
        recorder.textsOf = [](EventHookCode code) {
            switch (code) {
            case C::revisionRelation:
            case C::renditionRelation:
            case C::attachmentRevisionRelation:
                return RecordingObserver::dataIsText | RecordingObserver::valueIsText;
            case C::saveSyncRelation:
                return int{RecordingObserver::valueIsText};
            default:
                return RecordingObserver::defaultTexts(code);
            }
        };
        hub.attach(&recorder);
    }
    virtual ~WindowWatcherFixture() {
        watcher.reset();
        hub.detach(&recorder);
        Properties::release();
    }

    std::filesystem::path desktopFolder() const { return folder.path() / "Desktop"; }
    std::filesystem::path recentlyUsed() const { return folder.path() / "recently-used.xbel"; }
    // The desktop's recently-used list with these entries (URI, modified),
    // each used by the program.
    void writeRecentlyUsed(const std::vector<std::pair<std::string, std::string>>& entries,
                           const std::string& program = "gedit") {
        std::ofstream(recentlyUsed()) << xbel(entries, program);
    }

    WindowWatcherEnvironment environment() {
        WindowWatcherEnvironment environment;
        environment.desktop = &desktop;
        environment.setActiveDialogHook = [this](Hwnd dialog, Hwnd source) {
            dialogHooks.emplace_back(dialog, source);
        };
        environment.automation = &objects;
        environment.runForeturn = [this] { ++foreturnRuns; };
        environment.shellWindows = [this]() -> automation::ObjectRef {
            if (busShellWindows) {
                return busShellWindows;
            }
            return shellWindows;
        };
        environment.desktopFolders = {desktopFolder()};
        environment.currentUser = currentUser;
        environment.recentlyUsed = recentlyUsed();
        environment.ticks = [this] { return ticks.load(); };
        environment.now = [this] { return now.load(); };
        environment.lookAgainAfter = [this](std::uint32_t delay) { lookRequests.push_back(delay); };
        environment.shownTab = [this](std::uint32_t, std::u16string_view) { return tabInFront; };
        return environment;
    }
    void startWatcher() { watcher = std::make_unique<WindowWatcher>(&hub, environment()); }

    // What the hooks would report.
    void activate(Hwnd window) { hub.notify(C::windowActivated, window, std::uintptr_t{0}); }
    void focus(Hwnd window) { hub.notify(C::focusChanged, window, std::uintptr_t{0}); }
    void destroy(Hwnd window) {
        hub.notify(C::windowDestroyed, window, std::uintptr_t{0});
        desktop.destroy(window);
    }
    void idleAfter(std::uint32_t ms) {
        ticks += ms;
        hub.notify(C::foregroundIdle, std::uintptr_t{1}, std::uintptr_t{0});
    }
    void dialogNames(Hwnd source, std::initializer_list<std::u16string_view> names) {
        bool first = true;
        for (const auto name : names) {
            const std::u16string text(name);
            if (first) {
                hub.notify(C::dialogNamesBegin, source, std::uintptr_t{0});
                first = false;
            }
            hub.notify(C::dialogName, source, reinterpret_cast<std::uintptr_t>(text.c_str()));
        }
    }

    // A top-level program window with its document child.
    Hwnd program(std::u16string className, const std::u16string& title, std::uint32_t process,
                 std::u16string childClass = {}) {
        const Hwnd frame = desktop.create(windowSpec(std::move(className), title, 0, process));
        if (!childClass.empty()) {
            desktop.create(windowSpec(std::move(childClass), title, frame));
        }
        return frame;
    }
    Hwnd dialog(std::u16string title, std::uint32_t process, Hwnd owner = 0) {
        auto spec = windowSpec(u"#32770", std::move(title), owner, process);
        spec.style = platform::desktop::kStyleModalFrame;
        return desktop.create(spec);
    }
    // Word with its active document.
    void word(std::shared_ptr<ScriptedObject> document, int failedAttemptsFirst = 0) {
        auto application = std::make_shared<ScriptedObject>();
        application->set(u"ActiveDocument", document);
        objects.registerObject(u"Word.Application", application, failedAttemptsFirst);
    }
    // What the crawler writes for a file it handed to a program: the texts,
    // each closed by a zero.
    void announce(const std::u16string& valueName, const std::vector<std::u16string>& texts) {
        registry::RegistryKey parent, key;
        ASSERT_EQ(currentUser.create(u"Software\\Vestrel\\Orvane\\OSWatcher",
                                     registry::KeyOptions::nonVolatile, registry::kKeyAllAccess,
                                     parent),
                  0u);
        ASSERT_EQ(parent.create(u"Attachment", registry::KeyOptions::isVolatile,
                                registry::kKeyAllAccess, key),
                  0u);
        std::u16string data;
        for (const auto& text : texts) {
            data += text;
            data.push_back(0);
        }
        ASSERT_EQ(
            key.setValue(valueName, registry::ValueType::binary,
                         {reinterpret_cast<const std::uint8_t*>(data.data()), data.size() * 2}),
            0u);
    }
    std::string file(const std::string& name, const std::string& text = "x") {
        auto path = (folder.path() / name).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        return path;
    }

    // The recorded events of these codes, as "code data|value" lines.
    std::vector<std::string> events(std::initializer_list<C> codes = {}) const {
        std::vector<std::string> lines;
        for (const auto& event : recorder.seen) {
            if (codes.size() != 0 &&
                std::find(codes.begin(), codes.end(), event.code) == codes.end()) {
                continue;
            }
            std::string line = std::to_string(static_cast<int>(event.code));
            if (event.dataText || event.valueText) {
                line += " " + (event.dataText ? utf8(*event.dataText) : "-") + "|" +
                        (event.valueText ? utf8(*event.valueText) : "-");
            }
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> takeEvents(std::initializer_list<C> codes = {}) {
        auto lines = events(codes);
        recorder.seen.clear();
        return lines;
    }

    vestrel::testing::TempFolder folder;
    registry::HiveLocations locations;
    registry::RegistryKey currentUser;
    DesktopModel desktop;
    EventHookManager hub;
    RecordingObserver recorder;
    ScriptedActiveObjects objects;
    std::shared_ptr<ScriptedObject> shellWindows;
    // In place of the scripted ones: the shell windows made of the bus's views.
    automation::ObjectRef busShellWindows;
    std::atomic<int> foreturnRuns{0};
    std::vector<std::pair<Hwnd, Hwnd>> dialogHooks;
    // The delays after which the watcher asked to look again.
    std::vector<std::uint32_t> lookRequests;
    // The file of the tab in front as the desktop's bus tells it; nothing
    // when it tells none.
    std::optional<std::u16string> tabInFront;
    std::atomic<std::uint32_t> ticks{10'000};
    std::atomic<std::uint64_t> now{fileTimeAt(0)};
    std::unique_ptr<WindowWatcher> watcher;
};

} // namespace orvane::watcher::testing
