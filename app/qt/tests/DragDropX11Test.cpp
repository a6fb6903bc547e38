// Drag and drop on a real X display (Xvfb with openbox), the frame against
// its own stand-in data server, the pointer driven through the X server's
// test extension (xdotool) as a person drives it. An item dragged out of a
// legend onto the recent-item box becomes the active item, its picture
// following the pointer without taking the drop. A file dragged out of a
// file manager a user has (Debian's PCManFM) opens where it is dropped, on
// the recent-item box and on a legend alike, and stays where it was.

#include "ClientWindows.h"
#include "Screenshot.h"
#include "StandInFrame.h"
#include "XDisplay.h"
#include "orvane/app/qt/DMUI_CDocumentCombo.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/NounDragSource.h"
#include "orvane/app/qt/X11Window.h"
#include "orvane/platform/process/ProgramLocation.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <orvane/model/FileInstance.h>
#include <orvane/model/Message.h>
#include <string>
#include <thread>
#include <vector>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>
#include <xcb/xcb.h>

namespace orvane::app {
namespace {

namespace fs = std::filesystem;
using platform::desktop::testing::Child;
using platform::desktop::testing::ClientWindows;
using testing::makeNoun;
using vestrel::Ref;

// Generous: the server's first answers on a loaded machine.
constexpr int kStepMs = 60'000;

// The drag positions that reach the program's widgets, as the program sees
// them (global coordinates). The program answers each at once; another
// program dragging sends its next position only once it has that answer.
struct DragPositions : QObject {
    DragPositions() { qApp->installEventFilter(this); }
    ~DragPositions() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr ||
            (event->type() != QEvent::DragMove && event->type() != QEvent::DragEnter)) {
            return false;
        }
        const QPoint at =
            widget->mapToGlobal(static_cast<QDropEvent*>(event)->position().toPoint());
        last = at.x() * 65536 + at.y();
        ++count;
        if (seen) {
            seen(at);
        }
        return false;
    }
    bool at(QPoint p) const { return last == p.x() * 65536 + p.y(); }
    bool within(const QRect& area) const {
        const int p = last;
        return p >= 0 && area.contains(p / 65536, p % 65536);
    }

    std::atomic<int> last{-1};
    std::atomic<int> count{0};
    // Runs on the window's thread at each position.
    std::function<void(QPoint)> seen;
};

// The user's hand: moves the pointer and presses its button on a thread of
// its own, since a drag out of the program runs a loop of its own inside the
// program until the button comes up.
class Hand {
public:
    ~Hand() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Runs the steps; the button comes up in the end whatever happened, so
    // that a drag under way ends.
    void run(std::function<bool()> steps) {
        thread_ = std::thread([this, steps = std::move(steps)] {
            ok_ = steps();
            platform::desktop::testing::xdotool(std::getenv("DISPLAY"), {"mouseup", "1"});
            done_ = true;
        });
    }
    bool done() const { return done_; }
    bool ok() const { return ok_; }

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<bool> ok_{false};
};

// The screen's pixels in a rectangle, as the X server shows them.
QImage screenAt(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Where two pictures of the same place differ in whole blocks of pixels;
// empty when they do not. A selection fills its place, while a focus ring
// (which a window may draw on a button a moment after a click elsewhere)
// is a line one pixel wide: only the filled place is wanted.
QRect changed(const QImage& before, const QImage& after) {
    const auto differs = [&](int x, int y) { return before.pixel(x, y) != after.pixel(x, y); };
    QRect bounds;
    for (int y = 1; y + 1 < before.height(); ++y) {
        for (int x = 1; x + 1 < before.width(); ++x) {
            bool block = true;
            for (int dy = -1; dy <= 1 && block; ++dy) {
                for (int dx = -1; dx <= 1 && block; ++dx) {
                    block = differs(x + dx, y + dy);
                }
            }
            if (block) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Debian's PCManFM showing a folder that holds one file, in a home of its
// own, as a person keeps it open beside the program: an icon view with no
// status bar (whose text follows the selection) and the path as buttons
// (no blinking caret), so that selecting the file changes only the file's
// own pixels on the screen.
class FileManager {
public:
    static bool installed() { return platform::process::findProgram("pcmanfm").has_value(); }

    explicit FileManager(std::string display) : display_(std::move(display)) {
        fs::create_directories(folder());
        std::ofstream(file()) << "Plan for the week\n";
        fs::create_directories(config() / "pcmanfm" / "default");
        std::ofstream(config() / "pcmanfm" / "default" / "pcmanfm.conf")
            << "[volume]\nmount_on_startup=0\nmount_removable=0\nautorun=0\n"
               "[ui]\nwin_width=380\nwin_height=300\nview_mode=icon\nshow_statusbar=0\n"
               "pathbar_mode_buttons=1\n";
        std::ofstream(home() / ".gtkrc-2.0") << "gtk-cursor-blink = 0\n";
        fs::create_directories(home() / "run");
        fs::permissions(home() / "run", fs::perms::owner_all);
        using vestrel::testing::ScopedVariable;
        const ScopedVariable variables[] = {
            {"HOME", home().c_str()},
            {"XDG_CONFIG_HOME", config().c_str()},
            {"XDG_DATA_HOME", (home() / ".local" / "share").c_str()},
            {"XDG_CACHE_HOME", (home() / ".cache").c_str()},
            // Its socket, which makes one file manager of every start on
            // a display, is private to this one.
            {"XDG_RUNTIME_DIR", (home() / "run").c_str()},
            {"DBUS_SESSION_BUS_ADDRESS", nullptr}};
        program_ = Child({"pcmanfm", "--no-desktop", folder().string()}, display_, false);
    }

    fs::path file() const { return folder() / "plan.txt"; }
    // What its folder holds.
    std::vector<fs::path> listed() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder())) {
            files.push_back(entry.path());
        }
        return files;
    }

    // Its window, moved to `at` and active; false when it never showed.
    bool show(QPoint at) {
        ClientWindows windows(display_);
        const bool shown = vestrel::testing::eventually([&] {
            window_ =
                windows.find("Pcmanfm", [](const std::string& title) { return title == "Drop"; });
            return window_ != 0;
        });
        const std::string id = std::to_string(window_);
        return shown &&
               xdotool(
                   {"windowmove", "--sync", id, std::to_string(at.x()), std::to_string(at.y())}) &&
               xdotool({"windowactivate", "--sync", id});
    }

    // The middle of the file's icon on the screen, found as what changes
    // there when every item of the folder is selected; empty when that was
    // never seen. The first looks may be at a window not painted yet: a
    // change the size of a window is looked at again.
    std::optional<QPoint> fileIcon() {
        const QRect area = onScreen();
        // An empty place of the icon view, where a click selects nothing.
        const QPoint empty = area.bottomRight() - QPoint(20, 20);
        QRect icon;
        const bool found = vestrel::testing::eventually([&] {
            // Without --sync, which waits for a move that never comes when
            // the pointer is there already (a second look).
            if (!xdotool({"mousemove", std::to_string(empty.x()), std::to_string(empty.y()),
                          "click", "1"})) {
                return false;
            }
            const QImage before = screenAt(area);
            if (!xdotool({"key", "ctrl+a"})) {
                return false;
            }
            vestrel::testing::eventually(
                [&] { return !(icon = changed(before, screenAt(area))).isEmpty(); },
                std::chrono::seconds(10));
            return !icon.isEmpty() && icon.width() < area.width() / 2 &&
                   icon.height() < area.height() / 2;
        });
        return found ? std::optional(area.topLeft() + icon.center()) : std::nullopt;
    }

private:
    fs::path home() const { return folder_.path(); }
    fs::path config() const { return home() / ".config"; }
    fs::path folder() const { return home() / "Drop"; }
    bool xdotool(const std::vector<std::string>& arguments) const {
        return platform::desktop::testing::xdotool(display_, arguments);
    }
    // Its window's inside on the screen.
    QRect onScreen() const {
        xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr), &std::free);
        QRect inside;
        if (size) {
            std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
                xcb_translate_coordinates_reply(
                    c, xcb_translate_coordinates(c, window_, size->root, 0, 0), nullptr),
                &std::free);
            if (place) {
                inside = QRect(place->dst_x, place->dst_y, size->width, size->height);
            }
        }
        xcb_disconnect(c);
        return inside;
    }

    vestrel::testing::TempFolder folder_{"/tmp"};
    std::string display_;
    Child program_;
    std::uint32_t window_ = 0;
};

class DragDropX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(standIn.startFloating(), "");
        frame = standIn.frame();
        frame->showFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        // The window manager places the program's new window and may do so
        // after the move below has been made: then it is moved again.
        const QRect place(40, 60, 560, 420);
        std::optional<QPoint> at;
        const bool placed = QTest::qWaitFor(
            [&] {
                if ((at = x11ClientTopLeft(*frame)) == place.topLeft()) {
                    return true;
                }
                if (frame->geometry() != place) {
                    frame->setGeometry(place);
                }
                return false;
            },
            kStepMs);
        if (!placed) {
            testing::saveDisplayScreenshot(QStringLiteral("frame-misplaced-x11"));
        }
        ASSERT_TRUE(placed) << "the frame is at " << (at ? at->x() : -1) << ", "
                            << (at ? at->y() : -1);
    }
    void TearDown() override { positions.seen = {}; }

    static bool xdotool(const std::vector<std::string>& arguments) {
        return platform::desktop::testing::xdotool(std::getenv("DISPLAY"), arguments);
    }
    static bool pointerTo(QPoint p) {
        return xdotool({"mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y())});
    }
    // Moves the pointer there in steps, as a hand does.
    static bool pointerAlong(QPoint from, QPoint to) {
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step) {
            if (!pointerTo(from + (to - from) * step / kSteps)) {
                return false;
            }
        }
        return true;
    }
    // The hand waits for the program: `ready` is set on the window's thread.
    static bool waitFor(const std::atomic<bool>& ready) {
        return vestrel::testing::eventually([&] { return ready.load(); });
    }
    // Makes the file active with a message related to it, so the message
    // legend has a row to drag.
    void showALegend() {
        active = makeNoun<FileInstance>("file:///home/ann/budget.xls", "budget.xls");
        message = makeNoun<Message>("outlook:/inbox/1", "Budget for March");
        ASSERT_TRUE(standIn.relate(active.get(), message.get()));
        ASSERT_TRUE(frame->activateNoun(active.get(), true));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rows().rowCount() == 1 && frame->flow().progress() == 0; }, kStepMs));
    }
    LegendListCtrlModel& rows() { return *frame->singlePane(kMessageLegend)->pane().list(); }
    QPoint onRow(int row) {
        QWidget* viewport = frame->singlePane(kMessageLegend)->listWidget()->viewport();
        return viewport->mapToGlobal(QPoint(60, rows().rowRect(row).top + 14));
    }
    bool showsActive(const std::u16string& name) {
        return QTest::qWaitFor(
            [&] {
                BaseNoun* noun = frame->activeNoun();
                return noun != nullptr && noun->getName() == name &&
                       frame->combo()->currentText() == QString::fromStdU16String(name);
            },
            kStepMs);
    }

    testing::StandInFrame standIn;
    DMUI_CMessageLegendFrame* frame = nullptr;
    DragPositions positions;
    Ref<BaseNoun> active;
    Ref<BaseNoun> message;
};

// The picture of the dragged row follows the pointer over the frame, right
// under it, and the drop still reaches the recent-item box beneath.
TEST_F(DragDropX11Test, AnItemDroppedOnTheRecentItemBoxBecomesActive) {
    ASSERT_NO_FATAL_FAILURE(showALegend());
    const QPoint from = onRow(0);
    QLineEdit* box = frame->combo()->lineEdit();
    const QPoint to = box->mapToGlobal(box->rect().center());
    const QLabel& picture = frame->dragSource().pictureWindow();
    // The drag runs a loop of its own in the program: a timer of the
    // window's thread looks for the picture under the pointer at the box.
    std::atomic<bool> ready{false};
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!ready && positions.at(to) && picture.isVisible() &&
            picture.geometry().contains(QCursor::pos())) {
            testing::saveDisplayScreenshot(QStringLiteral("drag-to-recent-box-x11"));
            ready = true;
        }
    });
    look.start(10);
    Hand hand;
    hand.run([&] {
        return pointerTo(from) && xdotool({"mousedown", "1"}) &&
               pointerAlong(from, from + QPoint(30, 0)) && pointerAlong(from + QPoint(30, 0), to) &&
               waitFor(ready);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return hand.done(); }, kStepMs));
    ASSERT_TRUE(hand.ok()) << "the drag never reached the box with its picture under the pointer";
    EXPECT_TRUE(showsActive(u"Budget for March")) << "the dropped item did not become active";
    EXPECT_FALSE(picture.isVisible());
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{});
}

// A file dragged out of a file manager opens where it is dropped: on the
// recent-item box and on a legend alike, it becomes the active file, and the
// box paints its name. It is taken as a copy: the file manager keeps it
// where it was.
TEST_F(DragDropX11Test, AFileFromAFileManagerOpensWhereverItIsDropped) {
    if (!FileManager::installed()) {
        GTEST_SKIP() << "pcmanfm is missing: scripts/setup.sh installs scripts/packages.txt";
    }
    FileManager files(std::getenv("DISPLAY"));
    // Right of the frame (40..600) and below the status window.
    ASSERT_TRUE(files.show(QPoint(620, 300))) << "PCManFM shows no window of its folder";
    const std::optional<QPoint> icon = files.fileIcon();
    if (!icon) {
        testing::saveDisplayScreenshot(QStringLiteral("file-icon-failed-x11"));
    }
    ASSERT_TRUE(icon) << "PCManFM never showed the file selected";
    ASSERT_NO_FATAL_FAILURE(showALegend());
    const std::u16string url = vestrel::makeFileUrl(vestrel::pathText(files.file().string()));
    QWidget* box = frame->combo()->lineEdit();
    QWidget* legend = frame->singlePane(kMessageLegend)->listWidget()->viewport();
    const struct {
        const char* where;
        QWidget* target;
        QString picture;
    } cases[] = {{"the recent-item box", box, QStringLiteral("file-dropped-on-box-x11")},
                 {"a legend", legend, QStringLiteral("file-dropped-on-legend-x11")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(frame->activateNoun(active.get(), true));
        ASSERT_TRUE(showsActive(u"budget.xls"));
        const QRect area(c.target->mapToGlobal(QPoint(0, 0)), c.target->size());
        const QPoint to = area.center();
        const QPoint started = *icon + QPoint(-30, 0);
        Hand hand;
        hand.run([&] {
            return pointerTo(*icon) && xdotool({"mousedown", "1"}) &&
                   pointerAlong(*icon, started) && pointerAlong(started, to) &&
                   vestrel::testing::eventually([&] { return positions.within(area); });
        });
        const bool done = QTest::qWaitFor([&] { return hand.done(); }, kStepMs);
        if (!done || !hand.ok()) {
            testing::saveDisplayScreenshot(QStringLiteral("file-drag-failed-x11"));
        }
        ASSERT_TRUE(done && hand.ok())
            << "the file manager's drag from (" << icon->x() << ", " << icon->y()
            << ") never reached " << c.where << "; drag positions seen " << positions.count;
        ASSERT_TRUE(showsActive(u"plan.txt")) << "the dropped file did not open";
        EXPECT_EQ(frame->activeNoun()->getURL(), url);
        // Nothing is related to the new file yet: the legend empties.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return rows().rowCount() == 0 && frame->flow().progress() == 0; }, kStepMs));
        const QRect boxOnScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return screenAt(boxOnScreen) ==
                       box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            },
            kStepMs))
            << "the box does not show on the screen what it holds";
        // The picture shows the window as painted once it has taken in the
        // drop: the legend and status line repaint after the box (a wait
        // for the picture only; what the drop did is checked above).
        const QRect frameOnScreen(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        static_cast<void>(QTest::qWaitFor(
            [&] {
                return screenAt(frameOnScreen) ==
                       frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
            },
            kStepMs));
        testing::saveDisplayScreenshot(c.picture);
        EXPECT_EQ(files.listed(), std::vector<fs::path>{files.file()})
            << "the file did not stay where it was";
    }
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{});
}

} // namespace
} // namespace orvane::app
