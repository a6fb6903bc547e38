// The window watcher over a desktop model: the idle pass gate, activation
// and applications, documents asked of office programs (with the focus
// switcher), relations of saved files, dialogs, shortcuts and mail items.

#include "WindowWatcherFixture.h"

#include <fcntl.h>
#include <map>
#include <orvane/platform/automation/ScriptedObject.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <orvane/watcher/EventRecords.h>
#include <sstream>
#include <unistd.h>
#include <vestrel/NounUrl.h>
#include <vestrel/testing/OnePagePdf.h>

namespace orvane::watcher::testing {
namespace {

using vestrel::testing::onePagePdf;

std::string url(const std::string& path) {
    return utf8(vestrel::makeFileUrl(utf16(path)));
}

class WindowWatcherTest : public WindowWatcherFixture, public ::testing::Test {
protected:
    void SetUp() override { startWatcher(); }

    // A running Word whose active document is the one given.
    Hwnd runWord(std::shared_ptr<ScriptedObject> document, const std::u16string& title,
                 std::uint32_t process = 20) {
        word(std::move(document));
        return program(u"OpusApp", title, process, u"_WwB");
    }
};

TEST_F(WindowWatcherTest, AnIdlePassRunsMoreThan500msAfterTheLastOrFirstAfterAnActivation) {
    const Hwnd frame =
        runWord(officeDocument(u"Report.doc", u"/docs/Report.doc"), u"Report.doc - Microsoft Word");
    activate(frame);
    idleAfter(501);
    EXPECT_EQ(takeEvents({C::fileActive}), std::vector<std::string>{"1029 /docs/Report.doc|-"});
    // A pass over the document already announced asks Word for it once.
    const int asked = objects.attempts(u"Word.Application");
    idleAfter(500);
    EXPECT_EQ(objects.attempts(u"Word.Application"), asked);
    idleAfter(1);
    EXPECT_EQ(objects.attempts(u"Word.Application"), asked + 1);
    // An activation is checked at the next report, however soon; the same
    // document is announced again.
    activate(frame);
    idleAfter(1);
    EXPECT_EQ(takeEvents({C::fileActive}), std::vector<std::string>{"1029 /docs/Report.doc|-"});
    idleAfter(1);
    EXPECT_EQ(objects.attempts(u"Word.Application"), asked + 1);
    // A dialog's activation is no switch of document.
    activate(dialog(u"Save As", 20, frame));
    idleAfter(1);
    EXPECT_EQ(objects.attempts(u"Word.Application"), asked + 1);
}

// A program starting cold titles its window after a document of its own
// and retitles it once the file is loaded, while the watcher is still in the
// slow pass over the first title. The next passes are timed from the start
// of that pass, so the desktop's repeated report after the retitle is not
// held back, and the file is made active.
TEST_F(WindowWatcherTest, ARetitleDuringASlowPassIsFollowedAtTheNextReport) {
    const auto letter = file("Documents/Lettre à Zoé.txt");
    const auto folder = utf16(std::filesystem::path(letter).parent_path().string());
    const Hwnd editor = program(u"Gedit", u"abiword.abw (" + folder + u") - gedit", 30);
    now = fileTimeAt(0) + 4'000'000'000'000'000'000ULL; // the letter was written long before
    // The pass over the first title takes 400 ms; 100 ms into it the
    // program retitles its window, and the desktop reports it idle then and
    // once more 600 ms later.
    recorder.also = [&](const EventHookMsg& message) {
        if (message.code == C::documentNamed) {
            ticks += 100;
            desktop.setTitle(editor, u"Lettre à Zoé.txt (" + folder + u") - gedit");
            ticks += 300;
        }
    };
    activate(editor);
    idleAfter(1);
    ASSERT_EQ(takeEvents({C::documentNamed}).size(), 1u);
    recorder.also = nullptr;
    idleAfter(0);
    EXPECT_EQ(takeEvents({C::fileActive}), std::vector<std::string>{});
    idleAfter(300);
    EXPECT_EQ(takeEvents({C::fileActive}), std::vector<std::string>{"1029 " + letter + "|-"});
}

TEST_F(WindowWatcherTest, OnlyAnotherProcessChangesTheApplication) {
    const Hwnd first = program(u"Notepad", u"a.txt - Notepad", 30);
    const Hwnd second = program(u"Notepad", u"b.txt - Notepad", 30);
    const Hwnd other = program(u"Notepad", u"c.txt - Notepad", 31);
    activate(first);
    activate(second);
    EXPECT_EQ(takeEvents({C::applicationChanged}).size(), 1u);
    activate(other);
    EXPECT_EQ(takeEvents({C::applicationChanged}).size(), 1u);
    hub.notify(C::processDetached, std::uintptr_t{31}, std::uintptr_t{0});
    EXPECT_EQ(watcher->currentApplication(), nullptr);
}

TEST_F(WindowWatcherTest, WhichTopLevelWindowsCountAsApplicationsOrDialogs) {
    struct Case {
        std::u16string className, title;
        std::uint32_t style;
        bool application, ignoresDocuments;
    };
    const Case cases[] = {
        {u"Notepad", u"a.txt - Notepad", 0, true, false},
        {u"rctrl_renwnd32", u"Inbox", 0, true, true}, // the mail client
        {u"SomethingElse", u"x", 0, true, true},      // no rule
        // The system's own windows, whatever their titles: the main window
        // by its class, also as Qt names it on X11 for the program "orvane",
        // and the watcher's.
        {u"OrvaneOneAndOnly", u"Plan.txt - Orvane", 0, true, true},
        {u"Orvane", u"Plan.txt - Orvane", 0, true, true},
        {u"OrvaneOSWatcher", u"", 0, true, true},
        {u"#32770", u"Save As", 0, false, false}, // neither
        {u"#32771", u"Save As", platform::desktop::kStyleDialogFrame, false, false},
    };
    for (const auto& c : cases) {
        auto spec = windowSpec(c.className, c.title, 0, 40);
        spec.style = c.style;
        const Hwnd window = desktop.create(spec);
        dialogHooks.clear();
        activate(window);
        EXPECT_EQ(!dialogHooks.empty() && dialogHooks[0].first == 0, c.application)
            << utf8(c.className);
        if (c.application) {
            EXPECT_EQ(watcher->ignoresDocuments(), c.ignoresDocuments) << utf8(c.className);
        }
    }
    // The dialog style with a known title tracks the last one.
    EXPECT_EQ(watcher->openDialogs().size(), 1u);
}

TEST_F(WindowWatcherTest, ANeverSavedWordDocumentGetsOneSaveSyncWhenSaved) {
    auto document = officeDocument(u"Document1");
    const Hwnd frame = runWord(document, u"Document1 - Microsoft Word");
    activate(frame);
    idleAfter(501);
    EXPECT_EQ(takeEvents({C::documentNamed, C::fileActive}),
              std::vector<std::string>{"1027 Document1.doc|-"});

    const auto saved = file("docs/Plan.doc");
    document->set(u"Name", u"Plan.doc").set(u"FullName", utf16(saved));
    desktop.setTitle(desktop.children(frame)[0], u"Plan.doc - Microsoft Word");
    idleAfter(501);
    idleAfter(501);
    EXPECT_EQ(takeEvents({C::saveSyncRelation, C::fileActive}),
              (std::vector<std::string>{"1037 -|" + url(saved), "1029 " + saved + "|-"}));
    idleAfter(501);
    EXPECT_TRUE(takeEvents({C::saveSyncRelation, C::revisionRelation}).empty());
}

TEST_F(WindowWatcherTest, SavingUnderAnotherNameRelatesTheFiles) {
    struct Case {
        const char* newName;
        C code;
    };
    const Case cases[] = {{"docs/Plan v2.DOC", C::revisionRelation},
                          {"docs/Plan.pdf", C::renditionRelation}};
    std::uint32_t process = 50;
    for (const auto& c : cases) {
        const auto original = file("docs/Plan.doc");
        auto document = officeDocument(u"Plan.doc", utf16(original));
        const Hwnd frame = runWord(document, u"Plan.doc - Microsoft Word", ++process);
        activate(frame);
        idleAfter(501);
        const auto saved = file(c.newName);
        document->set(u"FullName", utf16(saved));
        idleAfter(501);
        EXPECT_EQ(takeEvents({C::revisionRelation, C::renditionRelation, C::saveSyncRelation}),
                  std::vector<std::string>{std::to_string(static_cast<int>(c.code)) + " " +
                                           url(original) + "|" + url(saved)});
        destroy(frame);
    }
}

TEST_F(WindowWatcherTest, TheFocusSwitcherRunsOnlyAfterAFailedFirstAttempt) {
    struct Case {
        int failedAttempts;
        bool registered;
        int attempts, foreturnRuns;
        bool announced;
    };
    const Case cases[] = {{0, true, 1, 0, true}, {1, true, 2, 1, true}, {0, false, 2, 1, false}};
    std::uint32_t process = 60;
    for (const auto& c : cases) {
        objects.revoke(u"Word.Application");
        if (c.registered) {
            word(officeDocument(u"Memo.doc", u"/docs/Memo.doc"), c.failedAttempts);
        }
        const Hwnd frame = program(u"OpusApp", u"Memo.doc - Microsoft Word", ++process, u"_WwB");
        const int attemptsBefore = objects.attempts(u"Word.Application");
        foreturnRuns = 0;
        activate(frame);
        idleAfter(501);
        EXPECT_EQ(objects.attempts(u"Word.Application") - attemptsBefore, c.attempts);
        EXPECT_EQ(foreturnRuns, c.foreturnRuns);
        EXPECT_EQ(!takeEvents({C::fileActive}).empty(), c.announced);
        destroy(frame);
    }
}

TEST_F(WindowWatcherTest, AnExcelWindowNamedAfterThePdfWriterIsNoDocument) {
    auto application = std::make_shared<ScriptedObject>();
    application->set(u"ActiveWorkbook", officeDocument(u"PDFWriter.xla"));
    objects.registerObject(u"Excel.Application", application);
    const Hwnd frame = program(u"XLMAIN", u"Microsoft Excel - PDFWriter.xla", 70, u"EXCEL7");
    desktop.setTitle(desktop.children(frame)[0], u"PDFWriter.xla");
    activate(frame);
    idleAfter(501);
    EXPECT_TRUE(watcher->documentWindows().empty());
    EXPECT_EQ(application->calls(), 0);
}

TEST_F(WindowWatcherTest, DialogsAreTrackedByTheirTitle) {
    const Hwnd frame =
        runWord(officeDocument(u"Plan.doc", u"/docs/Plan.doc"), u"Plan.doc - Microsoft Word");
    activate(frame);
    idleAfter(501);
    const Hwnd nameField = desktop.create(windowSpec(u"Edit", u"", frame));
    focus(nameField);
    dialogHooks.clear();

    const Hwnd unknown = dialog(u"Font", 20);
    activate(unknown);
    EXPECT_TRUE(dialogHooks.empty()); // neither tracked nor disarming
    const Hwnd exportDialog = dialog(u"Export", 20);
    activate(exportDialog); // "1Export" belongs to the page-layout program only
    EXPECT_TRUE(watcher->openDialogs().empty());

    const Hwnd saveAs = dialog(u"Save As", 20);
    activate(saveAs);
    ASSERT_EQ(watcher->openDialogs().size(), 1u);
    const auto& tracked = *watcher->openDialogs().begin()->second;
    EXPECT_EQ(tracked.kind, 1);
    EXPECT_EQ(tracked.documentWindow, desktop.children(frame)[0]);
    EXPECT_EQ(dialogHooks.back(), std::make_pair(saveAs, nameField));

    const Hwnd second = dialog(u"Insert Picture", 20);
    activate(second);
    destroy(saveAs);
    destroy(second);
    ASSERT_EQ(watcher->closedDialogs().size(), 1u); // the most recent only
    EXPECT_EQ(watcher->closedDialogs().front()->kind, 5);
    EXPECT_EQ(dialogHooks.back(), std::make_pair(Hwnd{0}, Hwnd{0}));
    EXPECT_EQ(takeEvents({C::dialogClosed}).size(), 2u);
}

TEST_F(WindowWatcherTest, AnExportDialogOfThePageLayoutProgramIsTracked) {
    const Hwnd frame = program(u"$PageMaker_PMAppFrame", u"Layout", 80);
    activate(frame);
    activate(dialog(u"Export", 80));
    ASSERT_EQ(watcher->openDialogs().size(), 1u);
    EXPECT_EQ(watcher->openDialogs().begin()->second->kind, 2);
}

// A file saved through a tracked dialog is tied to the document by the
// shortcut the shell makes for it.
class ShortcutMatchingTest : public WindowWatcherTest {
protected:
    void openDocument() {
        original = file("docs/Plan.doc");
        frame = runWord(officeDocument(u"Plan.doc", utf16(original)), u"Plan.doc - Microsoft Word");
        activate(frame);
        idleAfter(501);
        saveAs = dialog(u"Save As", 20);
        activate(saveAs);
    }
    std::string shortcutTo(const std::string& target) {
        auto link = (folder.path() / "Recent" /
                     (std::filesystem::path(target).filename().string() + ".lnk"))
                        .string();
        std::filesystem::create_directories(folder.path() / "Recent");
        std::filesystem::remove(link);
        std::filesystem::create_symlink(target, link);
        return link;
    }
    void raiseShortcut(const std::string& link, const std::string& target) {
        const auto l = utf16(link), t = utf16(target);
        hub.notify(C::shortcutCreated, l.c_str(), t.c_str());
    }
    std::string original;
    Hwnd frame = 0, saveAs = 0;
};

TEST_F(ShortcutMatchingTest, AFileSavedThroughTheClosedDialogIsARendition) {
    openDocument();
    now = fileTimeAt(-100000); // the names were reported long before the file was written
    dialogNames(saveAs, {u"Plan.pdf"});
    destroy(saveAs);
    const auto saved = file("docs/Plan.pdf");
    takeEvents();
    raiseShortcut(shortcutTo(saved), saved);
    EXPECT_EQ(takeEvents({C::renditionRelation, C::revisionRelation}),
              std::vector<std::string>{"1036 " + url(original) + "|" + url(saved)});
    raiseShortcut(shortcutTo(saved), saved); // the name was used up
    EXPECT_TRUE(takeEvents({C::renditionRelation}).empty());
}

TEST_F(ShortcutMatchingTest, AFileWrittenBeforeTheNamesMarksTheOpenDialogAsSaved) {
    openDocument();
    const auto saved = file("docs/Plan.pdf");
    now = fileTimeAt(0) + 4'000'000'000'000'000'000ULL; // names reported after the write
    dialogNames(saveAs, {u"plan.PDF"});
    raiseShortcut(shortcutTo(saved), saved);
    EXPECT_NE(watcher->currentDialog()->saveTick, 0u);
    EXPECT_TRUE(watcher->currentDialog()->names[0].empty());
    destroy(saveAs);
    raiseShortcut(shortcutTo(saved), saved);
    EXPECT_TRUE(takeEvents({C::renditionRelation, C::revisionRelation}).empty());
}

TEST_F(WindowWatcherTest, MailItemsBecomeMessagesPersonsOrNothing) {
    struct Case {
        std::int32_t state, itemClass;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {1, 43, {"1032 00EE|-"}},
        {2, 26, {"1032 00EE|-"}},
        {3, 43, {}},
        {1, 40, {"1033 00EE|Jane Roe"}},
        {2, 69, {"1033 -|Jane Roe"}},
        {4, 40, {}},
        {1, 99, {"1028"}},
        {3, 99, {"1028"}},
    };
    for (const auto& c : cases) {
        ItemRecord record;
        record.state = c.state;
        record.classOrWindow = c.itemClass;
        record.entryId = u"00EE";
        record.subject = u"Jane Roe";
        hub.notify(C::mailClientItem, &record, nullptr);
        EXPECT_EQ(takeEvents({C::messageActive, C::personActive, C::nothingActive}), c.events)
            << c.state << " " << c.itemClass;
    }
    hub.notify(C::mailClientItem, nullptr, nullptr);
    EXPECT_EQ(takeEvents({C::nothingActive}), std::vector<std::string>{"1028"});
}

TEST_F(WindowWatcherTest, TheMailClientsEditorWindowsHaveNoDocuments) {
    const Hwnd frame = runWord(officeDocument(u"Untitled"), u"Untitled - Message");
    ItemRecord editor;
    editor.state = ItemRecord::kEditorActivated;
    editor.classOrWindow = static_cast<std::int32_t>(frame);
    hub.notify(C::mailClientItem, &editor, nullptr);
    hub.notify(C::mailClientItem, &editor, nullptr); // twice: kept twice
    activate(frame);
    idleAfter(501);
    EXPECT_TRUE(watcher->documentWindows().empty());
    editor.state = ItemRecord::kEditorClosing;
    hub.notify(C::mailClientItem, &editor, nullptr);
    EXPECT_EQ(watcher->excludedWindows().size(), 1u);
    hub.notify(C::mailClientItem, &editor, nullptr);
    idleAfter(501);
    EXPECT_EQ(watcher->documentWindows().size(), 1u);
}

TEST_F(WindowWatcherTest, AClosedDocumentWindowIsForgotten) {
    const Hwnd frame =
        runWord(officeDocument(u"Plan.doc", u"/docs/Plan.doc"), u"Plan.doc - Microsoft Word");
    activate(frame);
    idleAfter(501);
    ASSERT_NE(watcher->currentDocument(), nullptr);
    destroy(desktop.children(frame)[0]);
    EXPECT_EQ(watcher->currentDocument(), nullptr);
    EXPECT_TRUE(watcher->documentWindows().empty());
    EXPECT_EQ(takeEvents({C::documentWindowGone}).size(), 1u);
}

// gedit showing docs/Plan.txt, which its process holds open, once the
// watcher has taken it for the window's document.
struct PlanInGedit {
    std::string original;
    platform::UniqueFd held;
    Hwnd frame = 0;
};
PlanInGedit showPlanInGedit(WindowWatcherFixture& rig, std::uint32_t process) {
    PlanInGedit shown;
    shown.original = rig.file("docs/Plan.txt");
    shown.held = platform::UniqueFd(::open(shown.original.c_str(), O_RDONLY | O_CLOEXEC));
    shown.frame = rig.program(u"Gedit", u"Plan.txt - gedit", process);
    rig.activate(shown.frame);
    rig.idleAfter(501);
    return shown;
}

// The program writes docs/NAME and keeps it open, as a save does.
struct HeldFile {
    std::string path;
    platform::UniqueFd fd;
};
HeldFile writeAndHold(WindowWatcherFixture& rig, const std::string& name) {
    HeldFile held;
    held.path = rig.file("docs/" + name);
    held.fd = platform::UniqueFd(::open(held.path.c_str(), O_RDONLY | O_CLOEXEC));
    const std::u16string path = utf16(held.path);
    rig.hub.notify(C::fileWritten, path.c_str(), nullptr);
    return held;
}

// The window's Save As dialog comes up and closes, the name given read as it
// closes: from the dialog's name field, or from the window in front before.
void closeSaveAsNamed(WindowWatcherFixture& rig, std::uint32_t process, Hwnd frame,
                      const std::u16string& name, bool fromTheDialog = true) {
    const Hwnd saveAs = rig.dialog(u"Save As", process, frame);
    const Hwnd nameField = rig.desktop.create(windowSpec(u"Edit", name, saveAs));
    rig.focus(fromTheDialog ? nameField : frame);
    rig.activate(saveAs);
    rig.dialogNames(fromTheDialog ? nameField : frame, {name});
    rig.destroy(saveAs);
    rig.activate(frame);
}

// The one relation a save records, as the rig prints it; none without a code.
std::vector<std::string> relationWanted(std::optional<C> code, const std::string& original,
                                        const std::string& saved) {
    if (!code) {
        return {};
    }
    return {std::to_string(static_cast<int>(*code)) + " " + url(original) + "|" + url(saved)};
}

// Where no shortcut names the file a dialog saved, a file that appears while
// the dialog is open or just after it closed is its save once the program
// holds it open (/proc) or its document window is titled after it.
TEST(SavedFileTest, AFileThatAppearsAroundASaveDialogIsTiedToItsDocument) {
    struct Case {
        const char* what;
        const char* title; // the document window's title at first
        // One step a line: "write NAME", "hold NAME" (written and kept open
        // by the program), "rename FROM NAME", "title TEXT", "after MS"
        // (the clock moves on, then the program goes idle).
        std::vector<std::string> steps;
        // {code, old file, saved file}; an empty old file stands for the
        // document's own.
        std::vector<std::tuple<C, std::string, std::string>> expected;
    };
    const Case cases[] = {
        {"saved, then retitled",
         "Plan.txt - gedit",
         {"write Plan2.txt", "after 100", "title Plan2.txt - gedit", "after 100"},
         {{C::revisionRelation, "", "Plan2.txt"}}},
        {"retitled, then saved under another extension",
         "Plan.txt - gedit",
         {"title Plan.md - gedit", "after 100", "write Plan.md"},
         {{C::renditionRelation, "", "Plan.md"}}},
        {"held open by the program, whatever the title",
         "Plan.txt - gedit",
         {"hold Copy.txt"},
         {{C::revisionRelation, "", "Copy.txt"}}},
        {"a temporary file renamed over the saved name",
         "Plan.txt - gedit",
         {"hold .goutputstream-X1", "rename .goutputstream-X1 Final.txt", "title Final.txt - gedit",
          "after 100"},
         {{C::revisionRelation, "", "Final.txt"}}},
        {"another program's file is never the save",
         "Plan.txt - gedit",
         {"write Download.zip", "after 100", "write Plan3.txt", "title Plan3.txt - gedit",
          "after 100"},
         {{C::revisionRelation, "", "Plan3.txt"}}},
        {"written too long after the dialog closed",
         "Plan.txt - gedit",
         {"after 10001", "write Late.txt", "title Late.txt - gedit", "after 100"},
         {}},
        {"a new document's first save",
         "Untitled Document 1 - gedit",
         {"write Notes.txt", "title Notes.txt - gedit", "after 100"},
         {{C::saveSyncRelation, "-", "Notes.txt"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowWatcherFixture rig;
        rig.startWatcher();
        const auto process = static_cast<std::uint32_t>(::getpid());
        const auto docs = rig.folder.path() / "docs";
        std::vector<platform::UniqueFd> held;
        // The document the program has open, when its title names a file.
        const auto original = rig.file("docs/Plan.txt");
        if (std::string(c.title).starts_with("Plan.txt")) {
            held.emplace_back(::open(original.c_str(), O_RDONLY | O_CLOEXEC));
        }
        const Hwnd frame = rig.program(u"Gedit", utf16(c.title), process);
        rig.activate(frame);
        rig.idleAfter(501);
        ASSERT_NE(rig.watcher->currentDocument(), nullptr);
        const Hwnd saveAs = rig.dialog(u"Save As", process, frame);
        rig.activate(saveAs);
        rig.destroy(saveAs);
        rig.activate(frame);
        rig.takeEvents();
        for (const auto& step : c.steps) {
            std::istringstream words(step);
            std::string verb, argument;
            words >> verb >> std::ws;
            std::getline(words, argument);
            const std::u16string path = utf16((docs / argument).string());
            if (verb == "write" || verb == "hold") {
                rig.file("docs/" + argument);
                if (verb == "hold") {
                    held.emplace_back(::open((docs / argument).c_str(), O_RDONLY | O_CLOEXEC));
                }
                rig.hub.notify(C::fileWritten, path.c_str(), nullptr);
            } else if (verb == "rename") {
                const auto space = argument.find(' ');
                const auto from = docs / argument.substr(0, space);
                const auto to = docs / argument.substr(space + 1);
                std::filesystem::rename(from, to);
                const auto oldPath = utf16(from.string()), newPath = utf16(to.string());
                rig.hub.notify(C::itemRenamed, oldPath.c_str(), newPath.c_str());
            } else if (verb == "title") {
                rig.desktop.setTitle(frame, utf16(argument));
            } else if (verb == "after") {
                rig.idleAfter(static_cast<std::uint32_t>(std::stoul(argument)));
            }
        }
        std::vector<std::string> wanted;
        for (const auto& [code, before, saved] : c.expected) {
            const auto first =
                before == "-" ? "-" : url(before.empty() ? original : (docs / before).string());
            wanted.push_back(std::to_string(static_cast<int>(code)) + " " + first + "|" +
                             url((docs / saved).string()));
        }
        EXPECT_EQ(rig.events({C::revisionRelation, C::renditionRelation, C::saveSyncRelation}),
                  wanted);
    }
}

// Which dialogs a saved file is tied through, by their titles in the rules
// (any case): a save-as dialog makes the file the document's new revision or
// rendition; export, place and insert dialogs take the file as theirs and
// leave the document as it was, announcing nothing; a dialog the rules do not
// name (an export outside the page-layout program among them) takes nothing.
TEST(SavedFileTest, TheDialogsTitleDecidesWhatTheFileItSavedIs) {
    struct Case {
        std::u16string title;
        int kind; // of the closed dialog; 0: not tracked
        const char* saved;
        std::optional<C> code;
    };
    const Case cases[] = {
        {u"Save As", 1, "Copy.txt", C::revisionRelation},
        {u"Save", 1, "Copy.txt", C::revisionRelation},
        {u"SAVE AS", 1, "Copy.txt", C::revisionRelation},
        {u"Save As", 1, "Copy.pdf", C::renditionRelation},
        {u"Save File As", 1, "Copy.abw", C::renditionRelation},
        {u"Save a Copy", 2, "Copy.txt", {}},
        {u"Save PDF File As", 2, "Copy.pdf", {}},
        {u"Save Page as EPS", 2, "Copy.eps", {}},
        {u"Save Optimized As", 2, "Copy.gif", {}},
        {u"Export GIF89", 2, "Copy.gif", {}},
        {u"Export Paths", 2, "Copy.ai", {}},
        {u"Get Picture", 4, "Copy.png", {}},
        {u"Insert Picture", 5, "Copy.png", {}},
        {u"Place", 5, "Copy.png", {}},
        {u"Export", 0, "Copy.txt", {}},
        {u"Open", 0, "Copy.txt", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.title) + " " + c.saved);
        WindowWatcherFixture rig;
        rig.startWatcher();
        const auto process = static_cast<std::uint32_t>(::getpid());
        const PlanInGedit shown = showPlanInGedit(rig, process);
        const std::string& original = shown.original;
        const Hwnd frame = shown.frame;
        ASSERT_NE(rig.watcher->currentDocument(), nullptr);
        const Hwnd dialog = rig.dialog(c.title, process, frame);
        rig.activate(dialog);
        rig.destroy(dialog);
        rig.activate(frame);
        rig.takeEvents();

        // The program writes the file and keeps it open.
        const HeldFile held = writeAndHold(rig, c.saved);
        const std::string& saved = held.path;
        rig.idleAfter(501);

        EXPECT_EQ(rig.events({C::revisionRelation, C::renditionRelation, C::saveSyncRelation}),
                  relationWanted(c.code, original, saved));
        const auto& closed = rig.watcher->closedDialogs();
        EXPECT_EQ(closed.empty() ? 0 : closed.back()->kind, c.kind);
        if (c.kind != 0) {
            EXPECT_NE(closed.back()->saveTick, 0u) << "the dialog did not take the file";
        }
        EXPECT_EQ(utf8(rig.watcher->documentWindows().at(frame)->path), c.code ? saved : original);
    }
}

// Where the desktop shows the dialog's own widgets, the names read from it
// (its name field as the person left it) decide: only a file of one of them
// is the save, whatever else the program holds, writes or is retitled
// after; a cancelled dialog therefore relates nothing. Names from outside
// the dialog (the window in front before it) decide nothing.
TEST(SavedFileTest, NamesReadFromTheDialogDecideWhichFileItSaved) {
    struct Case {
        const char* what;
        bool fromTheDialog; // the names' source is the dialog's name field
        std::u16string name;
        // The program then writes (and holds) this file and is retitled after it.
        const char* written;
        std::optional<C> code;
    };
    const Case cases[] = {
        {"cancelled, then another tab saved", true, u"Plan.txt", "Memo.txt", {}},
        {"cancelled, then a new file opened as a tab", true, u"Plan-B.md", "Memo.txt", {}},
        {"confirmed", true, u"Final.txt", "Final.txt", C::revisionRelation},
        {"confirmed with its folder typed", true, u"sub/Final.md", "Final.md",
         C::renditionRelation},
        {"confirmed in capitals", true, u"FINAL.TXT", "Final.txt", C::revisionRelation},
        {"names from the window in front before", false, u"Plan.txt - gedit", "Copy.txt",
         C::revisionRelation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowWatcherFixture rig;
        rig.startWatcher();
        const auto process = static_cast<std::uint32_t>(::getpid());
        const PlanInGedit shown = showPlanInGedit(rig, process);
        const std::string& original = shown.original;
        const Hwnd frame = shown.frame;
        ASSERT_NE(rig.watcher->currentDocument(), nullptr);
        closeSaveAsNamed(rig, process, frame, c.name, c.fromTheDialog);
        rig.takeEvents();

        const HeldFile held = writeAndHold(rig, c.written);
        const std::string& saved = held.path;
        rig.desktop.setTitle(frame, utf16(std::string(c.written) + " - gedit"));
        rig.idleAfter(501);

        EXPECT_EQ(rig.events({C::revisionRelation, C::renditionRelation, C::saveSyncRelation}),
                  relationWanted(c.code, original, saved));
        if (!c.code) {
            // The retitled window shows another document, announced as such.
            EXPECT_EQ(rig.events({C::fileActive}),
                      std::vector<std::string>{std::to_string(static_cast<int>(C::fileActive)) +
                                               " " + saved + "|-"});
        }
    }
}

// A program whose dialog was read shows its dialogs to the bus: its next
// dialog, closed before its names could be read (a person quicker than a
// loaded machine), tells nothing, so a file made, held and shown in its
// window meanwhile is another document, shown at once, never its save.
TEST(SavedFileTest, ADialogNotReadOfAProgramWhoseDialogsWereReadRelatesNothing) {
    WindowWatcherFixture rig;
    rig.startWatcher();
    const auto process = static_cast<std::uint32_t>(::getpid());
    const PlanInGedit shown = showPlanInGedit(rig, process);
    closeSaveAsNamed(rig, process, shown.frame, u"Plan.txt");
    rig.idleAfter(1);
    const Hwnd saveAs = rig.dialog(u"Save As", process, shown.frame);
    rig.activate(saveAs);
    rig.destroy(saveAs);
    rig.activate(shown.frame);
    rig.idleAfter(1);
    rig.takeEvents();

    const HeldFile held = writeAndHold(rig, "Made.txt");
    rig.desktop.setTitle(shown.frame, u"Made.txt - gedit");
    rig.idleAfter(501);
    EXPECT_EQ(rig.events({C::revisionRelation, C::renditionRelation, C::saveSyncRelation}),
              std::vector<std::string>{});
    EXPECT_EQ(rig.events({C::fileActive}), std::vector<std::string>{"1029 " + held.path + "|-"});
}

// A save into a folder whose changes nobody hears (outside the home folder)
// is known by what the program shows after the dialog: the file its window
// is titled after, of a name read from the dialog, written since the dialog
// came up. A file of that name that was there before is no save but another
// document (the dialog cancelled, then the file opened in a tab), shown
// once the wait for the save ends; the desktop reports nothing then, so
// the watcher looks again by itself.
TEST(SavedFileTest, AfterASaveDialogTheFileItsWindowShowsIsLookedAt) {
    struct Case {
        const char* what;
        const char* name;  // typed into the dialog; the window is then titled after it
        bool writtenAfter; // the file was written after the dialog came up
        std::optional<C> code;
    };
    const Case cases[] = {
        {"saved", "Final.txt", true, C::revisionRelation},
        {"saved under another extension", "Final.md", true, C::renditionRelation},
        {"cancelled, then a file of the name opened", "Final.txt", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowWatcherFixture rig;
        rig.startWatcher();
        const auto process = static_cast<std::uint32_t>(::getpid());
        const PlanInGedit shown = showPlanInGedit(rig, process);
        const auto outside = rig.folder.path() / "outside";
        const std::string saved = rig.file("outside/" + std::string(c.name));
        if (!c.writtenAfter) {
            rig.now = fileTimeAt(20LL * 365 * 24 * 3600);
        }
        closeSaveAsNamed(rig, process, shown.frame, utf16(c.name));
        rig.idleAfter(1);
        rig.takeEvents();

        rig.desktop.setTitle(shown.frame,
                             utf16(std::string(c.name) + " (" + outside.string() + ") - gedit"));
        rig.idleAfter(100);
        rig.idleAfter(600);
        const std::vector<std::string> madeActive{std::to_string(static_cast<int>(C::fileActive)) +
                                                  " " + saved + "|-"};
        EXPECT_EQ(rig.events({C::revisionRelation, C::renditionRelation, C::saveSyncRelation}),
                  relationWanted(c.code, shown.original, saved));
        if (c.code) {
            EXPECT_EQ(rig.events({C::fileActive}), madeActive);
            continue;
        }
        EXPECT_EQ(rig.events({C::fileActive}), std::vector<std::string>{});
        ASSERT_FALSE(rig.lookRequests.empty());
        rig.ticks += rig.lookRequests.back();
        rig.watcher->lookAgain();
        EXPECT_EQ(rig.events({C::fileActive}), madeActive);
        EXPECT_EQ(rig.events({C::revisionRelation, C::renditionRelation}),
                  std::vector<std::string>{});
    }
}

// A program without automation retitles its window after another file (a
// tab brought forward, a file opened or made in the same window): that
// document is announced instead of the one shown before, found as for a new
// window, and never taken for a save under a new name, which only a save
// dialog tells. Two files of one name are told apart by the folder the
// title shows, and by nothing found by the name alone.
TEST(RetitledWindowTest, AnotherDocumentIsAnnouncedAndNothingIsRelated) {
    struct Case {
        const char* what;
        std::uint64_t activated;       // the clock when the window became active
        std::vector<std::string> held; // other files the program holds open
        std::string recent;            // a file the desktop's list names
        std::string first, retitled;   // titles; %F: the folder of the files
        std::string announced;         // "" nothing, else "1029 FILE" or "1027 NAME"
    };
    const std::uint64_t later = fileTimeAt(20LL * 365 * 24 * 3600);
    const std::uint64_t earlier = fileTimeAt(-365LL * 24 * 3600);
    const Case cases[] = {
        {"another document it has open",
         later,
         {"docs/Other.txt"},
         "",
         "Plan.txt - gedit",
         "Other.txt - gedit",
         "1029 docs/Other.txt"},
        {"a file made since the activation, opened in a tab",
         earlier,
         {"docs/Other.txt"},
         "",
         "Plan.txt - gedit",
         "Other.txt - gedit",
         "1029 docs/Other.txt"},
        {"a new document, never saved: nothing is active by its name",
         later,
         {},
         "",
         "Plan.txt - gedit",
         "Untitled Document 2 - gedit",
         ""},
        {"a document not saved yet under a name of its own",
         later,
         {},
         "",
         "Plan.txt - gedit",
         "Brouillon - gedit",
         "1027 Brouillon.txt"},
        {"the same name in another folder the title shows",
         earlier,
         {"more/Plan.txt"},
         "more/Plan.txt",
         "Plan.txt (%F/docs) - gedit",
         "Plan.txt (%F/more) - gedit",
         "1029 more/Plan.txt"},
        {"back in the first folder",
         earlier,
         {"more/Plan.txt"},
         "",
         "Plan.txt (%F/more) - gedit",
         "Plan.txt (%F/docs) - gedit",
         "1029 docs/Plan.txt"},
        {"the same name, only marked as changed",
         earlier,
         {},
         "more/Plan.txt",
         "Plan.txt - gedit",
         "*Plan.txt - gedit",
         ""},
        {"the same name made since in another folder, the title unchanged",
         earlier,
         {},
         "more/Plan.txt",
         "Plan.txt - gedit",
         "Plan.txt - gedit",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowWatcherFixture rig;
        const auto root = rig.folder.path().string();
        const auto inFolder = [&](std::string text) {
            if (const auto at = text.find("%F"); at != std::string::npos) {
                text.replace(at, 2, root);
            }
            return utf16(text);
        };
        const auto process = static_cast<std::uint32_t>(::getpid());
        const auto plan = rig.file("docs/Plan.txt");
        const auto morePlan = root + "/more/Plan.txt";
        std::vector<platform::UniqueFd> held;
        if (c.first.find("%F/more") == std::string::npos) {
            held.emplace_back(::open(plan.c_str(), O_RDONLY | O_CLOEXEC));
        }
        for (const auto& name : c.held) {
            held.emplace_back(::open(rig.file(name).c_str(), O_RDONLY | O_CLOEXEC));
        }
        if (!c.recent.empty()) {
            rig.writeRecentlyUsed({{"file://" + rig.file(c.recent), "2030-01-01T00:00:00Z"}});
        }
        rig.startWatcher();
        rig.now = c.activated;
        const Hwnd frame = rig.program(u"Gedit", inFolder(c.first), process);
        rig.activate(frame);
        rig.idleAfter(501);
        const auto firstPath = c.first.find("%F/more") == std::string::npos ? plan : morePlan;
        ASSERT_EQ(rig.takeEvents({C::fileActive, C::documentNamed}),
                  std::vector<std::string>{"1029 " + firstPath + "|-"});

        rig.desktop.setTitle(frame, inFolder(c.retitled));
        rig.idleAfter(501);
        rig.idleAfter(501);
        std::vector<std::string> wanted;
        if (!c.announced.empty()) {
            const auto what = c.announced.substr(5);
            wanted.push_back(c.announced.substr(0, 5) +
                             (c.announced.starts_with("1029") ? root + "/" + what : what) + "|-");
        }
        EXPECT_EQ(rig.takeEvents({C::fileActive, C::documentNamed, C::revisionRelation,
                                  C::renditionRelation, C::saveSyncRelation}),
                  wanted);
    }
}

// A viewer that titles its window with the document's own title names no
// file: its document is the one of its kind its process holds open; of
// several (tabs), the one whose own title the window shows, else the one it
// was last seen to open; with none open, the one it was last seen to open,
// else the last the desktop's list says it used. Where none of them tells,
// the window is known by its name only.
TEST(TitledViewerTest, TheDocumentItsProcessHasOpenOrOpenedLastIsFollowed) {
    struct Case {
        const char* what;
        std::u16string title;            // the viewer's window title
        std::vector<std::string> held;   // PDFs the viewer holds open
        std::vector<std::string> opened; // PDFs it was seen to open, in order
        std::string recent;              // a PDF the desktop's list says it used
        std::string announced;           // "1029 FILE" or "1027 NAME"
    };
    const std::u16string budgetTitle = u"Annual Budget Overview - qpdfview";
    const std::u16string otherTitle = u"Monthly Report - qpdfview";
    const Case cases[] = {
        {"one document open", otherTitle, {"budget.pdf"}, {}, "", "1029 budget.pdf"},
        {"two open, the one whose own title is shown",
         budgetTitle,
         {"sales.pdf", "budget.pdf"},
         {"budget.pdf", "sales.pdf"},
         "",
         "1029 budget.pdf"},
        {"two open, neither titled as shown: the one opened last",
         otherTitle,
         {"budget.pdf", "sales.pdf"},
         {"sales.pdf", "budget.pdf"},
         "",
         "1029 budget.pdf"},
        {"two open, nothing tells",
         otherTitle,
         {"budget.pdf", "sales.pdf"},
         {},
         "",
         "1027 Monthly Report.pdf"},
        {"none open, the one opened last",
         budgetTitle,
         {},
         {"sales.pdf", "budget.pdf"},
         "",
         "1029 budget.pdf"},
        {"none open, the desktop's list", budgetTitle, {}, {}, "budget.pdf", "1029 budget.pdf"},
        {"nothing tells", budgetTitle, {}, {}, "", "1027 Annual Budget Overview.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowWatcherFixture rig;
        const auto process = static_cast<std::uint32_t>(::getpid());
        const auto docs = rig.folder.path() / "docs";
        rig.file("docs/budget.pdf", onePagePdf("(Annual Budget Overview)"));
        rig.file("docs/sales.pdf", onePagePdf("(Quarterly Sales Review)"));
        std::vector<platform::UniqueFd> held;
        for (const auto& name : c.held) {
            held.emplace_back(::open((docs / name).c_str(), O_RDONLY | O_CLOEXEC));
        }
        if (!c.recent.empty()) {
            const auto program = std::filesystem::read_symlink("/proc/self/exe").filename();
            rig.writeRecentlyUsed(
                {{"file://" + (docs / c.recent).string(), "2030-01-01T00:00:00Z"}},
                program.string());
        }
        rig.startWatcher();
        for (const auto& name : c.opened) {
            FileOpenRecord record;
            record.processId = process;
            record.path = utf16((docs / name).string());
            rig.hub.notify(C::fileOpened, &record, nullptr);
        }
        const Hwnd frame = rig.program(u"qpdfview", c.title, process);
        rig.activate(frame);
        rig.idleAfter(501);
        const auto what = c.announced.substr(5);
        EXPECT_EQ(rig.takeEvents({C::fileActive, C::documentNamed}),
                  std::vector<std::string>{
                      c.announced.substr(0, 5) +
                      (c.announced.starts_with("1029") ? (docs / what).string() : what) + "|-"});
    }
}

// Each copy handed to a program lies in a folder of its own; every message's
// copy has one name, and two attachments may share theirs. Whenever a window
// shows a copy (in a tab, in a window of its own, again after another
// document), the item it was made for becomes active, each copy its own,
// though the announcement of each was taken once. A copy whose announcement
// comes after its window is tied at the next pass.
TEST(CopyWindowTest, EachCopyShownMakesItsOwnItemActiveEveryTime) {
    struct Step {
        const char* what;
        const char* announced; // the copy announced before the step, or ""
        int window;            // the window (a new one is made and activated)
        const char* shown;     // the copy or document its title shows now; "" to activate it
        std::vector<std::string> active;
    };
    WindowWatcherFixture rig;
    const auto root = rig.folder.path().string();
    struct Copy {
        std::string path;
        std::vector<std::u16string> texts;
        std::string active;
    };
    const auto attachment = [](const char16_t* message) {
        return "1027 " + utf8(vestrel::makeAttachmentUrl(message, u"notes.txt")) + "|-";
    };
    std::map<std::string, Copy> copies = {
        {"A",
         {rig.file("orvane-attachment-Aa11Bb/message.eml"),
          {u"", u"", u"outlook:/01AA"},
          "1032 01AA|-"}},
        {"B",
         {rig.file("orvane-attachment-Cc22Dd/message.eml"),
          {u"", u"", u"outlook:/02BB"},
          "1032 02BB|-"}},
        {"C",
         {rig.file("orvane-attachment-Ee33Ff/notes.txt"),
          {u"03CC", u"notes.txt"},
          attachment(u"03CC")}},
        {"D",
         {rig.file("orvane-attachment-Gg44Hh/notes.txt"),
          {u"04DD", u"notes.txt"},
          attachment(u"04DD")}},
        {"memo", {rig.file("docs/memo.txt"), {}, "1029 " + root + "/docs/memo.txt|-"}},
    };
    // As the crawler announces a copy: with its path, or (an older writer)
    // without.
    const auto announce = [&](const Copy& copy, bool withPath) {
        auto texts = copy.texts;
        if (withPath) {
            texts.resize(3);
            texts.push_back(utf16(copy.path));
        }
        rig.announce(utf16(std::filesystem::path(copy.path).filename().string()), texts);
    };
    const Step steps[] = {
        {"a message's copy", "A", 1, "A", {copies["A"].active}},
        {"another message's copy in a tab", "B", 1, "B", {copies["B"].active}},
        {"back to the first tab", "", 1, "A", {copies["A"].active}},
        {"a document in another tab", "", 1, "memo", {copies["memo"].active}},
        {"back to a copy's tab", "", 1, "B", {copies["B"].active}},
        {"an attachment", "C", 2, "C", {copies["C"].active}},
        {"another attachment of the same name", "D", 3, "D", {copies["D"].active}},
        {"the first attachment's window again", "", 2, "", {copies["C"].active}},
        {"a document in its window", "", 2, "memo", {copies["memo"].active}},
        {"the attachment again in that window", "", 2, "C", {copies["C"].active}},
        {"the other attachment's window", "", 3, "", {copies["D"].active}},
        {"the first message's copy in a window of its own", "", 4, "A", {copies["A"].active}},
    };
    rig.startWatcher();
    const auto process = static_cast<std::uint32_t>(::getpid());
    const auto titleOf = [&](const std::string& shown) {
        const std::filesystem::path path = copies[shown].path;
        return utf16(path.filename().string() + " (" + path.parent_path().string() + ") - gedit");
    };
    std::map<int, Hwnd> windows;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.announced[0] != 0) {
            announce(copies[step.announced], true);
        }
        if (!windows.contains(step.window)) {
            windows[step.window] = rig.program(u"Gedit", titleOf(step.shown), process);
            rig.activate(windows[step.window]);
        } else if (step.shown[0] != 0) {
            rig.desktop.setTitle(windows[step.window], titleOf(step.shown));
        } else {
            rig.activate(windows[step.window]);
        }
        rig.idleAfter(501);
        rig.idleAfter(501);
        EXPECT_EQ(rig.takeEvents({C::fileActive, C::documentNamed, C::messageActive}), step.active);
    }

    // Announced after its window showed it, as the program may be quicker
    // than the announcement, and without saying where its copy is.
    const auto late = Copy{rig.file("orvane-attachment-Ii55Jj/message.eml"),
                           {u"", u"", u"outlook:/05EE"},
                           "1032 05EE|-"};
    copies["late"] = late;
    rig.desktop.setTitle(windows[4], titleOf("late"));
    rig.idleAfter(501);
    EXPECT_EQ(rig.takeEvents({C::documentNamed, C::messageActive}), std::vector<std::string>{});
    announce(late, false);
    rig.idleAfter(501);
    rig.idleAfter(501);
    EXPECT_EQ(rig.takeEvents({C::fileActive, C::documentNamed, C::messageActive}),
              std::vector<std::string>{late.active});
}

// Versions of one document often share their own title, which a viewer
// shows in place of a name: of the files its process holds open whose own
// title the window shows, the one it opened last is shown; one it opens
// while its title stays (the new tab brought forward) is shown now.
TEST(TitledViewerTest, OfSeveralFilesOfTheTitleShownTheOneOpenedLastIsFollowed) {
    WindowWatcherFixture rig;
    const auto process = static_cast<std::uint32_t>(::getpid());
    const auto docs = rig.folder.path() / "docs";
    const auto march = rig.file("docs/minutes-march.pdf", onePagePdf("(Board Meeting Minutes)"));
    const auto plan = rig.file("docs/plan-b.pdf", onePagePdf("(Plan B)"));
    const auto may = rig.file("docs/minutes-may.pdf", onePagePdf("(Board Meeting Minutes)"));
    std::vector<platform::UniqueFd> held;
    const auto open = [&](const std::string& path) {
        held.emplace_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    };
    rig.startWatcher();
    const std::u16string minutes = u"Board Meeting Minutes - qpdfview";
    const struct {
        const char* what;
        std::string opened; // a file the viewer opens before the step, or ""
        std::u16string title;
        std::string active; // "" when nothing new becomes active
    } steps[] = {
        {"the first file", march, minutes, march},
        {"another of the same title opened in front", may, minutes, may},
        {"a file of another title", plan, u"Plan B - qpdfview", plan},
        {"back to the title: the one opened last", "", minutes, may},
        {"the title stays", "", minutes, ""},
    };
    Hwnd frame = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.opened.empty()) {
            open(step.opened);
        }
        if (frame == 0) {
            frame = rig.program(u"qpdfview", step.title, process);
            rig.activate(frame);
        } else {
            rig.desktop.setTitle(frame, step.title);
        }
        rig.idleAfter(501);
        rig.idleAfter(501);
        std::vector<std::string> wanted;
        if (!step.active.empty()) {
            wanted.push_back("1029 " + step.active + "|-");
        }
        EXPECT_EQ(rig.takeEvents({C::fileActive, C::documentNamed}), wanted);
    }
}

// Where the desktop's bus describes a viewer's tabs by their files' paths,
// the file of the tab in front is shown, whichever the viewer opened last:
// two files of one title in two folders are told apart both ways, each time
// the window comes to the front.
TEST(TitledViewerTest, TheFileOfTheTabInFrontIsFollowed) {
    WindowWatcherFixture rig;
    const auto process = static_cast<std::uint32_t>(::getpid());
    const auto first = rig.file("projA/annual-v1.pdf", onePagePdf("(Annual Budget Overview)"));
    const auto second = rig.file("projB/annual-v2.pdf", onePagePdf("(Annual Budget Overview)"));
    std::vector<platform::UniqueFd> held;
    for (const auto& path : {first, second}) {
        held.emplace_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    }
    rig.startWatcher();
    const Hwnd frame = rig.program(u"qpdfview", u"Annual Budget Overview - qpdfview", process);
    const Hwnd other = rig.program(u"Gedit", u"Untitled Document 1 - gedit", process + 1);
    for (const auto& tab : {first, second, first, second}) {
        SCOPED_TRACE(tab);
        rig.tabInFront = utf16(tab);
        rig.activate(other);
        rig.idleAfter(1);
        rig.activate(frame);
        rig.idleAfter(1);
        EXPECT_EQ(rig.takeEvents({C::fileActive, C::documentNamed}),
                  std::vector<std::string>{"1029 " + tab + "|-"});
    }
}

} // namespace
} // namespace orvane::watcher::testing
