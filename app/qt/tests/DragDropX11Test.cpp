// Drag and drop on a real X display (Xvfb with openbox), the frame against
// its own stand-in data server, the pointer driven through the X server's
// test extension (xdotool) as a person drives it. An item dragged out of a
// legend onto the recent-item box becomes the active item, its picture
// following the pointer without taking the drop.

#include "Screenshot.h"
#include "StandInFrame.h"
#include "XDisplay.h"
#include "orvane/app/qt/DMUI_CDocumentCombo.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/NounDragSource.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <orvane/model/FileInstance.h>
#include <orvane/model/Message.h>
#include <string>
#include <thread>
#include <vector>
#include <vestrel/testing/Eventually.h>

namespace orvane::app {
namespace {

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

class DragDropX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(standIn.startFloating(), "");
        frame = standIn.frame();
        frame->showFrame();
        frame->setGeometry(40, 60, 560, 420);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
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

} // namespace
} // namespace orvane::app
