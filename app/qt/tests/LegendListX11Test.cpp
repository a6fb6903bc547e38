// A message pane on a private X display with openbox, its list filled part
// by part as a legend arrives, clicked through the X server's test
// extension (xdotool) as a person clicks. Once a part is merged the screen
// shows the rows the list holds, before any click is handled; the row
// under the pointer keeps its item; a click selects and a double-click
// opens the item the screen shows under the pointer.

#include "LegendTestSupport.h"
#include "Screenshot.h"
#include "XDisplay.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/MessageChildWndModel.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CLegendListCtrl.h"
#include "vestrel/ReleasePool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::app {
namespace {

using testing::makeMessage;

constexpr int kPatience = 10000;

class LegendListX11Test : public ::testing::Test {
protected:
    LegendListX11Test() { DMUI_CIconCache::shared().setIconSource(&images); }
    ~LegendListX11Test() override { DMUI_CIconCache::shared().setIconSource(nullptr); }

    void SetUp() override {
        widget = std::make_unique<DMUI_CLegendChildWnd>(
            std::make_unique<MessageChildWndModel>(&frame), std::nullopt, images);
        widget->setWindowTitle(QStringLiteral("Messages"));
        widget->setGeometry(120, 120, 460, 330);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }

    static bool xdotool(const std::vector<std::string>& arguments) {
        return platform::desktop::testing::xdotool(std::getenv("DISPLAY"), arguments);
    }
    static bool pointerTo(QPoint p) {
        return xdotool({"mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y())});
    }

    LegendListCtrlModel& list() { return *widget->pane().list(); }
    QWidget* rows() { return widget->listWidget()->viewport(); }
    // The rows as the X server shows them, and as the list lays them out
    // now. The message text under a selected subject is a text box of its
    // own, which Qt paints when it gets to it: it is left out of both.
    QImage withoutPreview(QImage image) {
        const QPlainTextEdit* preview = widget->listWidget()->preview();
        if (preview->isVisible()) {
            QPainter(&image).fillRect(preview->geometry().adjusted(-1, -1, 1, 1), Qt::black);
        }
        return image;
    }
    QImage shown() {
        const QPoint at = rows()->mapToGlobal(QPoint(0, 0));
        return withoutPreview(QGuiApplication::primaryScreen()
                                  ->grabWindow(0, at.x(), at.y(), rows()->width(), rows()->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32));
    }
    QImage laidOut() {
        return withoutPreview(rows()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    // A point on a row's icon, where a double-click opens it, on the screen.
    QPoint onIcon(int row) { return rows()->mapToGlobal(QPoint(10, list().rowRect(row).top + 9)); }
    // The subject of the row the list has at a point of the screen.
    std::u16string subjectAt(QPoint screen) {
        const QPoint p = rows()->mapFromGlobal(screen);
        bool outside = true;
        const DMUI_CLegendListData* item =
            list().itemOfRow(list().rowAt(Point{p.x(), p.y()}, outside));
        return item != nullptr && !outside ? item->noun()->getName() : u"";
    }
    std::vector<std::u16string> subjectsInView() {
        std::vector<std::u16string> subjects;
        for (int row = list().topRow();
             row < list().rowCount() && list().rowRect(row).top < rows()->height(); ++row) {
            subjects.push_back(list().itemOfRow(row)->noun()->getName());
        }
        return subjects;
    }
    std::vector<std::u16string> selectedSubjects() {
        std::vector<std::u16string> subjects;
        for (int row = 0; row < list().rowCount(); ++row) {
            if (list().isRowSelected(row)) {
                subjects.push_back(list().itemOfRow(row)->noun()->getName());
            }
        }
        return subjects;
    }
    // A part of a sender's legend: one message a day on the given days of
    // March 2024; the newest sort first.
    static std::vector<vestrel::Ref<BaseNoun>> part(const char16_t* subject,
                                                    const std::vector<int>& days) {
        std::vector<vestrel::Ref<BaseNoun>> messages;
        for (int day : days) {
            messages.push_back(makeMessage(subject + std::u16string(u" ") + toU16(day),
                                           u"Carol Singer", {2024, 3, day, 9, 0, 0}));
        }
        return messages;
    }
    static std::u16string toU16(int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }
    void showFirst(const std::vector<vestrel::Ref<BaseNoun>>& nouns) {
        testing::fill(frame.first.lists[kMessageLegend], nouns, 0.4f);
        ASSERT_EQ(widget->pane().displayLegendData(), nullptr);
    }
    void showMore(const std::vector<vestrel::Ref<BaseNoun>>& nouns) {
        frame.more = LegendData{};
        testing::fill(frame.more.lists[kMessageLegend], nouns, 0.3f);
        ASSERT_EQ(widget->pane().displayMoreLegendData(), nullptr);
    }
    // The screen shows what the list holds: asked at once, with no event
    // handled in between, once a part is merged.
    void expectTheScreenShowsTheRows(const char* when) {
        const QImage onScreen = shown();
        const QImage inList = laidOut();
        EXPECT_TRUE(onScreen == inList) << when << ": the screen shows other rows than the list";
        if (onScreen != inList) {
            onScreen.save(QStringLiteral("/tmp/listdrag-shown.png"));
            inList.save(QStringLiteral("/tmp/listdrag-laidout.png"));
        }
        const QScrollBar* bar = widget->listWidget()->verticalScrollBar();
        EXPECT_EQ(bar->maximum(), list().lastTopRow()) << when;
        EXPECT_EQ(bar->value(), list().topRow()) << when;
    }

    vestrel::ReleasePool pool;
    testing::CollectingReporter reporter;
    ListImages images;
    testing::FakeFrame frame;
    std::unique_ptr<DMUI_CLegendChildWnd> widget;
};

// Rows of a further part land above and between the rows in view. The row
// under the pointer keeps its item, the screen shows the merged rows and
// the scroll range takes them in before any click, and the clicks act on
// what the screen shows: a click selects the row under the pointer; with
// the pointer on another row while the next part comes, a double-click
// opens that row's item.
TEST_F(LegendListX11Test, ClicksLandOnTheRowsTheScreenShowsAsPartsArrive) {
    ASSERT_NO_FATAL_FAILURE(showFirst(part(u"RE: plan meeting", {2, 4, 6, 8, 10, 12, 14, 16})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == laidOut(); }, kPatience))
        << "the first part is not on the screen";

    const QPoint first = onIcon(2);
    ASSERT_TRUE(pointerTo(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows()->underMouse(); }, kPatience));
    const std::u16string pointed = subjectAt(first);
    ASSERT_EQ(pointed, u"RE: plan meeting 12");
    ASSERT_NO_FATAL_FAILURE(showMore(part(u"plan layer", {3, 5, 13, 15, 17, 19})));
    expectTheScreenShowsTheRows("second part");
    EXPECT_EQ(subjectAt(first), pointed) << "the row under the pointer changed its item";
    testing::saveDisplayScreenshot(QStringLiteral("legend-parts-x11"));

    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().selectedCount() == 1; }, kPatience))
        << "the click selected nothing";
    EXPECT_EQ(selectedSubjects(), std::vector<std::u16string>{pointed});

    // The pointer on another row; the selection stays with its item.
    const QPoint second = onIcon(list().topRow() + 1);
    ASSERT_TRUE(pointerTo(second));
    const std::u16string hovered = subjectAt(second);
    ASSERT_NE(hovered, pointed);
    ASSERT_NO_FATAL_FAILURE(showMore(part(u"plan layer", {1, 7, 9, 11, 18, 20, 21})));
    expectTheScreenShowsTheRows("third part");
    EXPECT_EQ(subjectAt(second), hovered) << "the row under the pointer changed its item";
    EXPECT_EQ(selectedSubjects(), std::vector<std::u16string>{pointed});

    ASSERT_TRUE(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.server->opened.empty(); }, kPatience))
        << "the double-click opened nothing";
    EXPECT_EQ(frame.server->opened, std::vector<std::u16string>{hovered});
    EXPECT_EQ(list().rowCount(), 21);

    // A part that sorts wholly below the rows in view leaves them standing
    // as drawn and only widens the scroll range.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == laidOut(); }, kPatience))
        << "the double-click's selection is not on the screen";
    const std::vector<std::u16string> inView = subjectsInView();
    ASSERT_LT(list().topRow() + static_cast<int>(inView.size()), list().rowCount());
    std::vector<vestrel::Ref<BaseNoun>> older;
    for (int day = 1; day <= 28; ++day) {
        older.push_back(
            makeMessage(u"old plan " + toU16(day), u"Carol Singer", {2024, 2, day, 9, 0, 0}));
    }
    ASSERT_NO_FATAL_FAILURE(showMore(older));
    expectTheScreenShowsTheRows("a part below the rows in view");
    EXPECT_EQ(subjectsInView(), inView);
    EXPECT_EQ(list().rowCount(), 49);
}

} // namespace
} // namespace orvane::app
