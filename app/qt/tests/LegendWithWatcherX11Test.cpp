// The frame on a real X display (Xvfb with openbox) beside the real
// orvhelper, both against a stand-in data server, as a user runs them: other
// programs' windows make their documents active through the watcher, and
// the frame follows. A file made active from a window shows its size and
// date in the Files legend, with how it is related; opening it from the
// legend leaves the active item as the user had it. Released after a
// pause, "Watch Applications" follows at once the window that became active
// meanwhile.

#include "ClientWindows.h"
#include "Screenshot.h"
#include "StandInFrame.h"
#include "XDisplay.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMainToolBar.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <orvane/app/DMUI_CFileData.h>
#include <orvane/app/FrameCommands.h>
#include <orvane/app/LegendListCtrlModel.h>
#include <orvane/app/LegendStrings.h>
#include <orvane/app/ListText.h>
#include <orvane/app/ProgramStrings.h>
#include <orvane/platform/process/Process.h>
#include <set>
#include <string>
#include <vector>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/OnePagePdf.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

namespace fs = std::filesystem;
namespace process = platform::process;
using platform::desktop::testing::Child;
using platform::desktop::testing::ClientWindows;
using platform::desktop::testing::windowIn;
using vestrel::Ref;

// Generous: the watcher's and the server's first answers on a loaded machine.
constexpr int kStepMs = 60'000;

std::string narrow(const std::u16string& text) {
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}

std::u16string urlOf(const fs::path& file) {
    return vestrel::makeFileUrl(vestrel::pathText(file.string()));
}

class LegendWithWatcherX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The desktop's opener, as the test sees it: a script that writes
        // down the path it was given.
        std::ofstream(bin() / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened().string() << "'\n";
        fs::permissions(bin() / "xdg-open", fs::perms::owner_all);
        ASSERT_EQ(standIn.startFloating(), "");
        frame = standIn.frame();

        process::SpawnOptions options;
        options.environment = {{"ORVANE_STANDIN_PORT", std::to_string(standIn.serverPort())}};
        options.readinessSignal = true;
        options.standardOutput = process::Stream::null;
        ASSERT_FALSE(process::Process::spawn(ORVHELPER_PROGRAM, {}, options, watcher));
        ASSERT_EQ(watcher.waitUntilIdle(std::chrono::milliseconds(kStepMs)),
                  process::IdleResult::idle);
    }
    void TearDown() override {
        programs.clear();
        watcher.terminate();
    }

    fs::path home() const { return folder.path() / "home"; }
    fs::path documents() const { return home() / "Documents"; }
    fs::path bin() const { return folder.path() / "bin"; }
    fs::path opened() const { return folder.path() / "opened.txt"; }

    // An editor's window of the file, titled as gedit titles it, its
    // program holding the file open.
    std::uint32_t editorOf(const fs::path& file) {
        std::ofstream(file) << "Ordre du jour\n" << file.filename().string() << "\n";
        programs.push_back(std::make_unique<Child>(std::vector<std::string>{X11_WINDOW_PROGRAM},
                                                   std::getenv("DISPLAY"), true));
        Child& program = *programs.back();
        EXPECT_EQ(program.ask("open " + file.string()), "ok");
        return windowIn(program.ask("window editor Gedit " + file.filename().string() + " (" +
                                    file.parent_path().string() + ") - gedit"));
    }
    bool activate(std::uint32_t window) {
        return platform::desktop::testing::xdotool(
            std::getenv("DISPLAY"), {"windowactivate", "--sync", std::to_string(window)});
    }
    // Waits until the frame shows the file as its active item; every item
    // the frame showed as active meanwhile is kept in `seen`.
    ::testing::AssertionResult showsActive(const fs::path& file) {
        const std::u16string url = urlOf(file);
        const bool shown = QTest::qWaitFor(
            [&] {
                BaseNoun* active = frame->activeNoun();
                if (active != nullptr) {
                    seen.insert(narrow(active->getURL()));
                }
                return active != nullptr && active->getURL() == url &&
                       frame->flow().progress() == 0;
            },
            kStepMs);
        if (shown) {
            return ::testing::AssertionSuccess();
        }
        BaseNoun* active = frame->activeNoun();
        return ::testing::AssertionFailure()
               << "active: " << (active != nullptr ? narrow(active->getURL()) : "nothing");
    }
    // The row of the Files legend that shows the named file, or -1.
    int fileRow(const std::u16string& name) const {
        LegendListCtrlModel* list = frame->singlePane(kFileLegend)->pane().list();
        for (int row = 0; row < list->rowCount(); ++row) {
            BaseNoun* noun = list->itemOfRow(row)->noun();
            if (noun != nullptr && noun->getName() == name) {
                return row;
            }
        }
        return -1;
    }

    vestrel::testing::TempFolder folder{"/tmp"};
    // The server and the watcher run in the test's home, the opener they
    // start found first on the PATH.
    std::vector<std::unique_ptr<vestrel::testing::ScopedVariable>> environment = [this] {
        fs::create_directories(documents());
        fs::create_directories(bin());
        std::vector<std::unique_ptr<vestrel::testing::ScopedVariable>> variables;
        const auto set = [&](const char* name, const std::string& value) {
            variables.push_back(
                std::make_unique<vestrel::testing::ScopedVariable>(name, value.c_str()));
        };
        set("HOME", home().string());
        set("XDG_DATA_HOME", (home() / ".local" / "share").string());
        set("XDG_CONFIG_HOME", (home() / ".config").string());
        set("PATH", bin().string() + ":" + std::string(std::getenv("PATH")));
        return variables;
    }();
    // With its own agents, which open what the user double-clicks.
    testing::StandInFrame standIn{
        [](standin::StandInOptions& options) { options.mail = "mailweir"; }};
    DMUI_CMessageLegendFrame* frame = nullptr;
    process::Process watcher;
    std::vector<std::unique_ptr<Child>> programs;
    std::set<std::string> seen;
};

TEST_F(LegendWithWatcherX11Test, AFileFromAWindowShowsItsDetailsAndOpeningItMovesNothing) {
    frame->showFrame();
    frame->setViewAll(false);
    frame->showLegend(kFileLegend);
    frame->resize(760, 420);
    const fs::path plan = documents() / "Plan de réunion.odt";
    const fs::path notes = documents() / "Notes été.txt";
    const std::uint32_t planWindow = editorOf(plan);
    const std::uint32_t notesWindow = editorOf(notes);
    ASSERT_NE(planWindow, 0u);
    ASSERT_NE(notesWindow, 0u);

    // Each window makes its document active, with what the file tells of
    // itself; the two are then related, as a rendition of the notes.
    ASSERT_TRUE(activate(notesWindow));
    ASSERT_TRUE(showsActive(notes));
    const auto notesNoun = Ref<BaseNoun>::retain(frame->activeNoun());
    ASSERT_TRUE(activate(planWindow));
    ASSERT_TRUE(showsActive(plan));
    const auto planNoun = Ref<BaseNoun>::retain(frame->activeNoun());
    ASSERT_TRUE(standIn.relate(notesNoun.get(), planNoun.get()));

    // The user brings the frame to the front and picks the notes there: the
    // plan, its file made active from its window, is a row of the notes'
    // Files legend with its size, date and relation.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::focusWindow() == frame->QWidget::windowHandle(); }, kStepMs));
    frame->activateNoun(notesNoun.get(), true);
    ASSERT_TRUE(showsActive(notes));
    const std::u16string planName = plan.filename().u16string();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileRow(planName) >= 0; }, kStepMs));
    LegendListCtrlModel* list = frame->singlePane(kFileLegend)->pane().list();
    const int row = fileRow(planName);
    const DMUI_CFileData shown(list->itemOfRow(row)->noun());
    EXPECT_EQ(narrow(shown.getSizeText()),
              narrow(formatFileSize(static_cast<std::uint32_t>(fs::file_size(plan)))));
    EXPECT_NE(narrow(shown.getDateText()), narrow(loadString(kStringUnknown)));
    EXPECT_FALSE(shown.getRelationship().empty());
    frame->raise();
    QWidget* rows = frame->singlePane(kFileLegend)->listWidget()->viewport();
    rows->repaint();
    testing::saveScreenshot(*frame, QStringLiteral("files-legend-from-a-window"));

    // A double-click on the row opens the plan; the frame keeps the focus,
    // so no window behind it (the plan's own, last active before it) makes
    // its document active.
    const QPoint onName(20, list->rowRect(row).top + 9);
    QTest::mouseClick(rows, Qt::LeftButton, {}, onName);
    NounVector selected;
    list->getSelectedNouns(selected);
    ASSERT_EQ(selected.size(), 1u) << "the click selected no row";
    EXPECT_EQ(selected.front()->getName(), planName);
    BaseNoun::releaseAll(selected);
    rows->repaint();
    QTest::mouseDClick(rows, Qt::LeftButton, {}, onName);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::ifstream in(opened());
            std::string line;
            return std::getline(in, line) && line == plan.string();
        },
        kStepMs))
        << "the desktop's opener was not given the plan; errors: " << standIn.errors().size() << " "
        << (standIn.errors().empty() ? "" : narrow(standIn.errors().front()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                   QGuiApplication::focusWindow() == frame->QWidget::windowHandle();
        },
        kStepMs))
        << "the frame lost the focus; active: "
        << (frame->activeNoun() != nullptr ? narrow(frame->activeNoun()->getURL()) : "nothing");
    // A third program's window, brought to the front by the user: whatever
    // the watcher heard before it, the frame has shown by then.
    seen.clear();
    const fs::path later = documents() / "Après.txt";
    const std::uint32_t laterWindow = editorOf(later);
    ASSERT_TRUE(activate(laterWindow));
    ASSERT_TRUE(showsActive(later));
    EXPECT_EQ(seen.count(narrow(urlOf(plan))), 0u)
        << "opening the plan made it active: " << ::testing::PrintToString(seen);
}

// The eye pressed, the person works in Mousepad; released, the legend goes
// to Mousepad's document at once, with no other window activated (the
// watcher does not tell again of a window that stays active).
TEST_F(LegendWithWatcherX11Test, ReleasedWatchApplicationsFollowsTheActiveWindowAtOnce) {
    frame->showFrame();
    frame->setViewAll(false);
    frame->showLegend(kFileLegend);
    frame->resize(760, 420);
    const fs::path plan = documents() / "Plan de réunion.odt";
    const std::uint32_t planWindow = editorOf(plan);
    ASSERT_NE(planWindow, 0u);
    ASSERT_TRUE(activate(planWindow));
    ASSERT_TRUE(showsActive(plan));

    DMUI_CMainToolBar* toolbar = frame->toolbar();
    const ToolBarButton* eye = toolbar->buttons().find(kCmdWatchApplications);
    ASSERT_NE(eye, nullptr);
    const auto clickEye = [&] {
        const QPoint at = toolbar->mapToGlobal(
            QPoint((eye->rect.left + eye->rect.right) / 2, (eye->rect.top + eye->rect.bottom) / 2));
        return platform::desktop::testing::xdotool(
                   std::getenv("DISPLAY"),
                   {"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())}) &&
               platform::desktop::testing::xdotool(std::getenv("DISPLAY"), {"click", "1"});
    };
    frame->activateWindow();
    ASSERT_TRUE(clickEye());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isFollowing(); }, kStepMs))
        << "the click did not press the eye";

    // Debian's Mousepad, without a session bus, its settings in the test's
    // home; its window comes to the front and the watcher makes its
    // document the server's active item.
    const fs::path notes = documents() / "Notes été.txt";
    std::ofstream(notes) << "Notes\n";
    vestrel::testing::ScopedVariable settings("GSETTINGS_BACKEND", "keyfile");
    vestrel::testing::ScopedVariable bridge("NO_AT_BRIDGE", "1");
    vestrel::testing::ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    programs.push_back(std::make_unique<Child>(std::vector<std::string>{"mousepad", notes.string()},
                                               std::getenv("DISPLAY"), false));
    ClientWindows windows(std::getenv("DISPLAY"));
    std::uint32_t mousepad = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            mousepad = windows.find("Mousepad", [&](const std::string& title) {
                return title.find(notes.filename().string()) != std::string::npos;
            });
            return mousepad != 0;
        },
        kStepMs))
        << "Mousepad shows no window of " << notes;
    ASSERT_TRUE(activate(mousepad));
    ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.activeUrl() == urlOf(notes); }, kStepMs))
        << "the watcher did not make the notes active: " << narrow(standIn.activeUrl());
    // The server's signal has come, and its legend was passed over: the
    // one on screen stays the plan's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->flow().missedActiveNoun(); }, kStepMs));
    ASSERT_NE(frame->activeNoun(), nullptr);
    EXPECT_EQ(narrow(frame->activeNoun()->getURL()), narrow(urlOf(plan)));

    // Released by another click on the eye; Mousepad stays the active window.
    ASSERT_TRUE(clickEye());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isFollowing(); }, kStepMs));
    EXPECT_TRUE(showsActive(notes)) << "released, the eye did not follow the active window";
    frame->raise();
    testing::saveScreenshot(*frame, QStringLiteral("watch-applications-released"));
}

// A PDF viewer titles its window with the PDF's own title, which names no
// file: qpdfview on the display, brought to the front, makes the PDF it
// holds open the active item, and the frame shows what is related to it
// (the picture for the README).
TEST_F(LegendWithWatcherX11Test, AViewerTitledByThePdfsOwnTitleMakesItsFileActive) {
    frame->showFrame();
    frame->setViewAll(false);
    frame->showLegend(kFileLegend);
    frame->resize(520, 360);
    frame->move(490, 60);
    const fs::path notes = documents() / "Budget 2026 as text.txt";
    const std::uint32_t notesWindow = editorOf(notes);
    ASSERT_TRUE(activate(notesWindow));
    ASSERT_TRUE(showsActive(notes));
    const auto notesNoun = Ref<BaseNoun>::retain(frame->activeNoun());

    const fs::path budget = documents() / "budget-2026.pdf";
    std::ofstream(budget) << vestrel::testing::onePagePdf("(Annual Budget Overview)");
    const std::string display = std::getenv("DISPLAY");
    programs.push_back(std::make_unique<Child>(
        std::vector<std::string>{"qpdfview", budget.string()}, display, false));
    ClientWindows windows(display);
    std::uint32_t viewer = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            viewer = windows.find("qpdfview", [](const std::string& title) {
                return title == "Annual Budget Overview - qpdfview";
            });
            return viewer != 0;
        },
        kStepMs));
    ASSERT_TRUE(platform::desktop::testing::xdotool(
        display, {"windowsize", std::to_string(viewer), "410", "560"}));
    ASSERT_TRUE(platform::desktop::testing::xdotool(
        display, {"windowmove", std::to_string(viewer), "10", "60"}));
    ASSERT_TRUE(activate(viewer));
    ASSERT_TRUE(showsActive(budget));
    const auto budgetNoun = Ref<BaseNoun>::retain(frame->activeNoun());
    // The text is a rendition of the PDF.
    ASSERT_TRUE(standIn.relate(budgetNoun.get(), notesNoun.get()));

    // Back in the text's window and then in the viewer's, the PDF's Files
    // legend shows the text.
    ASSERT_TRUE(activate(notesWindow));
    ASSERT_TRUE(showsActive(notes));
    ASSERT_TRUE(activate(viewer));
    ASSERT_TRUE(showsActive(budget));
    const std::u16string notesName = notes.filename().u16string();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileRow(notesName) >= 0; }, kStepMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->flow().progress() == 0; }, kStepMs));
    QCoreApplication::processEvents();
    frame->repaint();
    testing::saveDisplayScreenshot(QStringLiteral("viewer-titled-by-its-pdf"));
}

} // namespace
} // namespace orvane::app
