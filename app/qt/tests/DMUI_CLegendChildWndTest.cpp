#include "orvane/app/qt/DMUI_CLegendChildWnd.h"

#include "LegendTestSupport.h"
#include "Screenshot.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/DMUI_CMessageData.h"
#include "orvane/app/FileChildWndModel.h"
#include "orvane/app/MessageChildWndModel.h"
#include "orvane/app/MessageLegendCtrlModel.h"
#include "orvane/app/PeopleChildWndModel.h"
#include "orvane/app/PeopleLegendCtrlModel.h"
#include "orvane/app/qt/DMUI_CLegendListCtrl.h"
#include "orvane/app/qt/LocaleDateFormat.h"
#include "orvane/app/qt/QtTextMeasurer.h"
#include "vestrel/ReleasePool.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace orvane::app {
namespace {

using testing::makeFile;
using testing::makeMessage;
using testing::makePerson;

// A frame that hands a pane's column change to its twin, as the main
// frame does.
class TwinFrame : public testing::FakeFrame {
public:
    void forwardHeaderChange(LegendChildWndModel* pane, const std::vector<int>& widths) override {
        FakeFrame::forwardHeaderChange(pane, widths);
        if (twin != nullptr) {
            twin->takeColumnWidths(widths);
        }
    }
    DMUI_CLegendChildWnd* twin = nullptr;
};

class DMUI_CLegendChildWndTest : public ::testing::Test {
protected:
    DMUI_CLegendChildWndTest() { DMUI_CIconCache::shared().setIconSource(&images); }
    ~DMUI_CLegendChildWndTest() override { DMUI_CIconCache::shared().setIconSource(nullptr); }

    template <class Pane>
    std::unique_ptr<DMUI_CLegendChildWnd> show(LegendNounList& list,
                                               const std::vector<vestrel::Ref<BaseNoun>>& nouns) {
        testing::fill(list, nouns, 0.5f);
        auto widget = std::make_unique<DMUI_CLegendChildWnd>(std::make_unique<Pane>(&frame),
                                                             std::nullopt, images);
        widget->resize(400, 300);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        EXPECT_EQ(widget->pane().displayLegendData(), nullptr);
        return widget;
    }
    // The message pane with one message alone.
    std::unique_ptr<DMUI_CLegendChildWnd>
    showOneMessage(std::u16string_view subject, std::u16string_view text, std::int64_t size) {
        BaseNoun::releaseAll(frame.first.lists[kMessageLegend].nouns());
        return show<MessageChildWndModel>(
            frame.first.lists[kMessageLegend],
            {makeMessage(subject, u"ann", {2020, 1, 1, 9, 0, 0}, text, size)});
    }
    static QWidget* rows(DMUI_CLegendChildWnd& widget) { return widget.listWidget()->viewport(); }
    static QImage picture(DMUI_CLegendChildWnd& widget) {
        return rows(widget)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QPoint inRow(DMUI_CLegendChildWnd& widget, int row, int x) {
        const Rect r = widget.pane().list()->rowRect(row);
        return QPoint(x, r.top + 9);
    }

    vestrel::ReleasePool pool;
    ListImages images;
    TwinFrame frame;
};

TEST_F(DMUI_CLegendChildWndTest, DoubleClickOnTheNameOpensThroughTheFrame) {
    auto widget = show<FileChildWndModel>(frame.first.lists[kFileLegend],
                                          {makeFile(u"notes.txt", 2048, {2020, 1, 2, 3, 4, 5})});
    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, inRow(*widget, 0, 30));
    // Drawn selected, the row knows how wide its name is.
    rows(*widget)->repaint();
    QTest::mouseDClick(rows(*widget), Qt::LeftButton, {}, inRow(*widget, 0, 30));
    EXPECT_EQ(frame.server->opened, std::vector<std::u16string>{u"notes.txt"});
    const int dateColumn = widget->pane().columnEdge(1) + 10;
    QTest::mouseDClick(rows(*widget), Qt::LeftButton, {}, inRow(*widget, 0, dateColumn));
    EXPECT_EQ(frame.server->opened.size(), 1u);
    EXPECT_EQ(frame.currentPane, &widget->pane());
}

TEST_F(DMUI_CLegendChildWndTest, SelectedNameIsHighlightedAndTheOtherColumnsAreNot) {
    auto widget = show<FileChildWndModel>(
        frame.first.lists[kFileLegend],
        {makeFile(u"notes.txt", 2048, {2020, 1, 2, 3, 4, 5}), makeFile(u"other.txt")});
    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, inRow(*widget, 0, 30));
    const QImage image = picture(*widget);
    testing::saveScreenshot(*widget, QStringLiteral("file-pane-selected"));
    const QColor highlight = widget->listWidget()->palette().color(QPalette::Highlight);
    const QColor base = widget->listWidget()->palette().color(QPalette::Base);
    const Rect row = widget->pane().list()->rowRect(0);
    // Just right of the name's text, inside the highlight's 2-pixel margin.
    const int nameEnd = 1 + 17 + 4 + widget->pane().list()->itemAt(0)->nameWidth;
    EXPECT_EQ(image.pixelColor(nameEnd, row.top + 5), highlight);
    EXPECT_EQ(image.pixelColor(widget->pane().columnEdge(2) - 3, row.top + 5), base);
    // The unselected row's name stands on the window colour.
    const Rect other = widget->pane().list()->rowRect(1);
    EXPECT_EQ(image.pixelColor(nameEnd, other.top + 5), base);
}

TEST_F(DMUI_CLegendChildWndTest, ClickBelowTheLastRowDeselects) {
    auto widget = show<PeopleChildWndModel>(frame.first.lists[kPeopleLegend],
                                            {makePerson(u"ann"), makePerson(u"bob")});
    widget->pane().list()->selectAll();
    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_EQ(widget->pane().list()->selectedCount(), 0);
}

TEST_F(DMUI_CLegendChildWndTest, PressOnASelectionWithoutMovingKeepsOneRow) {
    auto widget =
        show<PeopleChildWndModel>(frame.first.lists[kPeopleLegend],
                                  {makePerson(u"ann"), makePerson(u"bob"), makePerson(u"cy")});
    LegendListCtrlModel& list = *widget->pane().list();
    list.selectAll();
    QTest::mousePress(rows(*widget), Qt::LeftButton, {}, inRow(*widget, 1, 60));
    EXPECT_EQ(list.selectedCount(), 3);
    QTest::mouseRelease(rows(*widget), Qt::LeftButton, {}, inRow(*widget, 1, 60));
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_TRUE(list.isRowSelected(1));
}

TEST_F(DMUI_CLegendChildWndTest, MovingSidewaysStartsADragOfTheWholeSelection) {
    auto widget =
        show<PeopleChildWndModel>(frame.first.lists[kPeopleLegend],
                                  {makePerson(u"ann"), makePerson(u"bob"), makePerson(u"cy")});
    std::vector<std::u16string> dragged;
    QPixmap dragPicture;
    widget->listWidget()->setDragHandler(
        [&](const NounVector& nouns, const QPixmap& picture, QPoint) {
            for (BaseNoun* noun : nouns) {
                dragged.push_back(noun->getName());
            }
            dragPicture = picture;
        });
    LegendListCtrlModel& list = *widget->pane().list();
    list.selectAll();
    const QPoint start = inRow(*widget, 1, 60);
    QTest::mousePress(rows(*widget), Qt::LeftButton, {}, start);
    QTest::mouseMove(rows(*widget), start + QPoint(5, 0));
    EXPECT_TRUE(dragged.empty());
    QTest::mouseMove(rows(*widget), start + QPoint(15, 0));
    QTest::mouseRelease(rows(*widget), Qt::LeftButton, {}, start + QPoint(15, 0));
    EXPECT_EQ(dragged.size(), 3u);
    EXPECT_EQ(list.selectedCount(), 3);
    EXPECT_FALSE(dragPicture.isNull());
}

TEST_F(DMUI_CLegendChildWndTest, ExpandingALongMessageFetchesOnceAndShowsTheIndicator) {
    auto widget = show<MessageChildWndModel>(
        frame.first.lists[kMessageLegend],
        {makeMessage(u"Plans", u"ann", {2020, 1, 1, 9, 0, 0}, u"The digest.", 600),
         makeMessage(u"Short", u"bob", {2020, 1, 2, 9, 0, 0}, u"All of it.", 10)});
    LegendListCtrlModel& list = *widget->pane().list();
    const int longRow = list.findRow(0);
    const Rect row = list.rowRect(longRow);
    const QPoint indicator(row.left + 30 + 5, row.top + 5 + 14 + 5);
    QImage image = picture(*widget);
    // The more-text indicator is drawn for the long message only.
    const QColor indicatorBlue(40, 90, 170);
    auto hasIndicator = [&](const QImage& shot, const Rect& r) {
        for (int y = r.top + 5 + 14; y < r.top + 5 + 28; ++y) {
            for (int x = r.left + 1 + 30; x < r.left + 1 + 30 + 16; ++x) {
                if (shot.pixelColor(x, y) == indicatorBlue) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasIndicator(image, row));
    EXPECT_FALSE(hasIndicator(image, list.rowRect(list.findRow(1))));

    frame.server->fullBody = u"Line one\nLine two\nLine three\nLine four\nLine five\nLine six";
    // The user clicks again while the server is still answering.
    frame.server->duringFetch = [&] {
        QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, indicator);
    };
    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, indicator);
    frame.server->duringFetch = nullptr;
    EXPECT_EQ(frame.server->fullNounCalls, 1);
    EXPECT_TRUE(list.itemAt(0)->expanded);
    EXPECT_GT(list.rowHeight(longRow), 60);
    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, indicator);
    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, indicator);
    EXPECT_EQ(frame.server->fullNounCalls, 1);
    testing::saveScreenshot(*widget, QStringLiteral("message-pane-expanded"));
}

TEST_F(DMUI_CLegendChildWndTest, SingleSelectedMessageShowsItsSelectablePreview) {
    auto widget = show<MessageChildWndModel>(frame.first.lists[kMessageLegend],
                                             {makeMessage(u"Plans", u"ann", {}, u"Copy me.", 10),
                                              makeMessage(u"Other", u"bob", {}, u"Not me.", 10)});
    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, inRow(*widget, 0, 60));
    widget->listWidget()->viewport()->repaint();
    QPlainTextEdit* preview = widget->listWidget()->preview();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->toPlainText().trimmed(), QStringLiteral("Copy me."));
    auto& messages = static_cast<MessageLegendCtrlModel&>(*widget->pane().list());
    EXPECT_FALSE(messages.hasPreviewSelection());
    preview->selectAll();
    EXPECT_TRUE(messages.hasPreviewSelection());
    QTest::mouseClick(rows(*widget), Qt::LeftButton, Qt::ControlModifier, inRow(*widget, 1, 60));
    EXPECT_EQ(widget->pane().list()->selectedCount(), 2);
}

TEST_F(DMUI_CLegendChildWndTest, DeleteDoesNothingInTheMessagePane) {
    auto messages =
        show<MessageChildWndModel>(frame.first.lists[kMessageLegend], {makeMessage(u"keep")});
    messages->pane().list()->selectAll();
    messages->pane().onCommand(kCommandDelete);
    EXPECT_EQ(messages->pane().list()->rowCount(), 1);
}

TEST_F(DMUI_CLegendChildWndTest, HeaderDragUpdatesTheTwinPane) {
    auto single = show<MessageChildWndModel>(frame.first.lists[kMessageLegend], {});
    auto twin = show<MessageChildWndModel>(frame.first.lists[kMessageLegend], {});
    frame.twin = twin.get();
    DMUI_CPaneHeader* header = single->headerWidget();
    const int divider = single->pane().header()->itemRight(1);
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(divider, 8));
    QTest::mouseMove(header, QPoint(divider - 60, 8));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(divider - 60, 8));
    // The change is turned into percentages after the release.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.forwarded.empty(); }));
    EXPECT_EQ(twin->pane().header()->widths(), single->pane().header()->widths());
    EXPECT_LT(single->pane().header()->widths()[1], 50);
    testing::saveScreenshot(*single, QStringLiteral("message-pane-header"));
}

// Sorting moves the selected message, here below the rows in view; the rows
// its preview covered before are drawn again: where the preview was, the
// screen (the window's backing store) shows the rows themselves, not the old
// preview's text.
TEST_F(DMUI_CLegendChildWndTest, SortingRedrawsTheRowsTheOldPreviewCovered) {
    std::vector<vestrel::Ref<BaseNoun>> messages = {
        makeMessage(u"Quarterly plans", u"zed", {}, u"Zed's preview text stays with Zed.", 10)};
    for (const char16_t* sender : {u"amy", u"bob", u"cat", u"dan", u"eve"}) {
        messages.push_back(makeMessage(std::u16string(u"Note from ") + sender, sender, {},
                                       u"Another message's own text.", 10));
    }
    auto widget = show<MessageChildWndModel>(frame.first.lists[kMessageLegend], messages);
    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, inRow(*widget, 0, 60));
    QApplication::processEvents();
    QPlainTextEdit* preview = widget->listWidget()->preview();
    ASSERT_TRUE(preview->isVisible());
    const QRect before = preview->geometry();

    DMUI_CPaneHeader* header = widget->headerWidget();
    const int fromTitle = widget->pane().header()->itemLeft(2) + 10;
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(fromTitle, 8));
    ASSERT_EQ(widget->pane().list()->itemOfRow(0)->noun()->getName(), u"Note from amy");
    widget->listWidget()->viewport()->repaint();
    QApplication::processEvents();

    // The screen where the preview was, against the rows drawn alone.
    QWidget* viewport = rows(*widget);
    const qreal ratio = widget->devicePixelRatio();
    const QRect inWindow(viewport->mapTo(widget.get(), before.topLeft()), before.size());
    const QImage shown = widget->screen()
                             ->grabWindow(widget->winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32)
                             .copy(QRect(inWindow.topLeft() * ratio, inWindow.size() * ratio));
    QImage rowsAlone(viewport->size() * ratio, QImage::Format_RGB32);
    rowsAlone.setDevicePixelRatio(ratio);
    viewport->render(&rowsAlone, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage expected = rowsAlone.copy(QRect(before.topLeft() * ratio, before.size() * ratio));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, expected) << "the old preview is left over the rows";
    testing::saveScreenshot(*widget, QStringLiteral("message-pane-sorted-by-sender"));
}

TEST_F(DMUI_CLegendChildWndTest, TitleClickSortsAndTheArrowFollows) {
    auto widget = show<PeopleChildWndModel>(
        frame.first.lists[kPeopleLegend], {makePerson(u"ann", u"z@x"), makePerson(u"bob", u"a@x")});
    DMUI_CPaneHeader* header = widget->headerWidget();
    const int emailTitle = widget->pane().header()->itemLeft(2) + 20;
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(emailTitle, 8));
    EXPECT_EQ(widget->pane().sortKey, 2);
    EXPECT_EQ(widget->pane().list()->itemOfRow(0)->noun()->getName(), u"bob");
}

} // namespace
} // namespace orvane::app

namespace orvane::app {
namespace {

TEST_F(DMUI_CLegendChildWndTest, ASingleRowTallerThanTheListGetsTheScrollBarWhileItIs) {
    auto widget = show<MessageChildWndModel>(
        frame.first.lists[kMessageLegend],
        {makeMessage(u"Plans", u"ann", {2020, 1, 1, 9, 0, 0}, u"The digest.", 600)});
    widget->resize(400, 120);
    QApplication::processEvents();
    EXPECT_FALSE(widget->listWidget()->isScrollBarShown());
    std::u16string body;
    for (int line = 1; line <= 30; ++line) {
        body += u"Line " + std::u16string(1, char16_t(u'a' + line % 26)) + u"\n";
    }
    frame.server->fullBody = body;
    const Rect row = widget->pane().list()->rowRect(0);
    const QPoint indicator(row.left + 30 + 5, row.top + 5 + 14 + 5);
    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, indicator);
    QApplication::processEvents();
    ASSERT_TRUE(widget->pane().list()->singleRowOverflows());
    EXPECT_TRUE(widget->listWidget()->isScrollBarShown());
    EXPECT_LT(widget->headerWidget()->width(), widget->width()) << "the header leaves the bar room";
    testing::saveScreenshot(*widget, QStringLiteral("message-pane-tall-row"));

    QTest::mouseClick(rows(*widget), Qt::LeftButton, {}, indicator);
    QApplication::processEvents();
    EXPECT_FALSE(widget->listWidget()->isScrollBarShown()) << "collapsed, the row fits again";
}

// A window that notes the double clicks its children pass on.
struct NotingParent : QWidget {
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
    int doubleClicks = 0;
};

TEST_F(DMUI_CLegendChildWndTest, APeopleListWhoseWindowGoesWhileOpeningIsNotTouchedAgain) {
    for (const bool windowGoes : {false, true}) {
        testing::FakePane pane;
        PeopleLegendCtrlModel list;
        list.setPane(&pane);
        list.setFrame(&frame);
        NotingParent parent;
        auto* widget = new DMUI_CLegendListCtrl(list, images, &parent);
        widget->setGeometry(0, 0, 300, 200);
        parent.resize(300, 200);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        list.initializeList();
        auto ann = makePerson(u"ann");
        list.addNoun(ann.get());
        list.refill(false);
        QWidget* rowsOf = widget->viewport();
        const QPoint onName(24, list.rowRect(0).top + 9);
        QTest::mouseClick(rowsOf, Qt::LeftButton, {}, onName);
        rowsOf->repaint();
        pane.openResult = [&]() -> vestrel::BaseError* {
            if (windowGoes) {
                delete widget;
                widget = nullptr;
            }
            return nullptr;
        };
        QTest::mouseDClick(rowsOf, Qt::LeftButton, {}, onName);
        EXPECT_EQ(pane.opens, 1) << windowGoes;
        EXPECT_EQ(parent.doubleClicks, windowGoes ? 0 : 1)
            << "the default handling runs only while the window exists";
        delete widget;
    }
}

} // namespace
} // namespace orvane::app

namespace orvane::app {
namespace {

// List dates show their time to the minute, whatever the locale's format
// says of seconds.
TEST(LocaleDateFormatTest, TimesLeaveOutTheirSeconds) {
    const std::pair<const char*, const char*> formats[] = {
        {"HH:mm:ss", "HH:mm"},     {"h:mm:ss AP", "h:mm AP"}, {"HH.mm.ss", "HH.mm"},
        {"HH:mm:ss.zzz", "HH:mm"}, {"HH:mm", "HH:mm"},        {"h:mm:ss ap t", "h:mm ap t"},
    };
    for (const auto& [format, expected] : formats) {
        EXPECT_EQ(timeFormatWithoutSeconds(QString::fromLatin1(format)),
                  QString::fromLatin1(expected))
            << format;
    }
    const LocaleDateFormat dates;
    const vestrel::DateTime date(2026, 12, 12, 18, 0, 42);
    const std::u16string time = dates.shortTime(date);
    EXPECT_EQ(time.find(u"42"), std::u16string::npos)
        << QString::fromStdU16String(time).toStdString();
    EXPECT_NE(time.find(u"18"), std::u16string::npos);
}

} // namespace
} // namespace orvane::app

namespace orvane::app {
namespace {

// The rightmost pixel column of image within [left, right) and the rows
// [top, bottom) that is not the background; left - 1 when there is none.
int rightmostInk(const QImage& image, int left, int right, int top, int bottom,
                 const QColor& background) {
    for (int x = std::min(right, image.width()) - 1; x >= left; --x) {
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
            if (image.pixelColor(x, y) != background) {
                return x;
            }
        }
    }
    return left - 1;
}

const PaintStep* stepOf(const RowPaint& paint, PaintStep::Kind kind) {
    for (const PaintStep& step : paint) {
        if (step.kind == kind) {
            return &step;
        }
    }
    return nullptr;
}

// A message's text below its subject: three lines of it, broken between
// words (a word wider than a line alone is broken inside), each line drawn
// where the list measured it to end.
TEST_F(DMUI_CLegendChildWndTest, CollapsedTextBreaksBetweenWordsAsItWasMeasured) {
    const struct {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"latin", u"The quarterly figures are attached, with the notes from Tuesday's meeting "
                  u"and the revised budget for the coming year in the second sheet."},
        {"cyrillic", u"Размер вложений указан в байтах и символах. Если текст письма длиннее "
                     u"трёх строк, список показывает его начало, а полный текст открывается по "
                     u"нажатию мыши."},
        {"cjk", u"本月的销售数据已经整理完毕请查看附件中的表格并在周五之前回复您的意见和建议谢谢"
                u"大家的支持与配合我们下周再见"},
        {"long-word", u"See " + std::u16string(90, u'x') + u" and then a few more words after it"},
    };
    const QtTextMeasurer measurer(DMUI_CLegendListCtrl::listFont());
    for (const auto& c : cases) {
        auto widget = showOneMessage(u"Plans", c.text, 10);
        LegendListCtrlModel& list = *widget->pane().list();
        const RowPaint paint = list.paintRow(0);
        const PaintStep* wrapped = stepOf(paint, PaintStep::Kind::wrappedText);
        ASSERT_NE(wrapped, nullptr) << c.name;
        const std::u16string shown = wrapped->text;
        const Rect box = wrapped->rect;
        const std::vector<TextLine> lines = measurer.wrapLines(shown, box.width());
        ASSERT_GE(lines.size(), 2u) << c.name;
        for (const TextLine& l : lines) {
            std::fprintf(
                stderr, "%s [%d %d %d %d] line %d+%d: %s\n", c.name, box.left, box.top, box.right,
                box.bottom, l.start, l.length,
                QString::fromStdU16String(shown.substr(l.start, l.length)).toUtf8().constData());
        }
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::u16string_view line =
                std::u16string_view(shown).substr(static_cast<std::size_t>(lines[i].start),
                                                  static_cast<std::size_t>(lines[i].length));
            if (line.find(u' ') != std::u16string_view::npos) {
                EXPECT_EQ(line.back(), u' ') << c.name << ": line " << i << " ends inside a word";
            }
        }

        const QImage image = picture(*widget);
        const QColor base = widget->listWidget()->palette().color(QPalette::Base);
        const int spacing = measurer.lineSpacing();
        const auto visible = [&](const TextLine& line) {
            std::u16string_view text = std::u16string_view(shown).substr(
                static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.length));
            while (!text.empty() && text.back() == u' ') {
                text.remove_suffix(1);
            }
            return text;
        };
        std::size_t drawn = 0;
        for (int top = box.top; top < box.bottom; top += spacing) {
            if (rightmostInk(image, box.left, box.right, top, top + spacing, base) >= box.left) {
                ++drawn;
            }
        }
        const auto measured = static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const TextLine& line) { return !visible(line).empty(); }));
        EXPECT_EQ(drawn, measured) << c.name << ": the lines drawn are the lines measured";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::u16string_view line = visible(lines[i]);
            const int top = box.top + static_cast<int>(i) * spacing;
            const int end = box.left + measurer.textWidth(line);
            EXPECT_NEAR(rightmostInk(image, box.left, box.right + 1, top, top + spacing, base), end,
                        2)
                << c.name << ": line " << i << " is drawn as far as it was measured";
        }
        testing::saveScreenshot(*widget,
                                QStringLiteral("message-pane-text-%1").arg(QLatin1String(c.name)));
    }
}

// The text of a message that goes on beyond its digest ends in dots on the
// row's last line, in any script: a digest of 253 characters that overflows
// three lines, and a shorter one that fits them (as a digest cut at 253
// bytes did, 136 Cyrillic or 84 CJK characters).
TEST_F(DMUI_CLegendChildWndTest, APreviewCutShortEndsInDotsInAnyScript) {
    const auto repeated = [](std::u16string_view sentence, std::size_t length) {
        std::u16string text;
        while (text.size() < length) {
            text += sentence;
        }
        return text.substr(0, length);
    };
    const std::u16string cyrillic =
        repeated(u"Добрый день! Пожалуйста, принесите завтра на совещание отчёт о продажах за "
                 u"прошлый квартал и список вопросов к поставщикам. ",
                 253);
    const std::u16string cjk =
        repeated(u"明日の会議には先月の売上報告書と取引先への質問リストをお持ちください。"
                 u"よろしくお願いいたします。",
                 253);
    const struct {
        const char* name;
        std::u16string digest;
    } cases[] = {
        {"cyrillic", cyrillic},
        {"cyrillic-fits", cyrillic.substr(0, 136)},
        {"cjk", cjk},
        {"cjk-fits", cjk.substr(0, 84)},
    };
    const QtTextMeasurer measurer(DMUI_CLegendListCtrl::listFont());
    for (const auto& c : cases) {
        auto widget = showOneMessage(u"Отчёт 報告", c.digest, 2000);
        widget->resize(638, 300);
        QApplication::processEvents();
        LegendListCtrlModel& list = *widget->pane().list();
        const RowPaint paint = list.paintRow(0);
        const PaintStep* wrapped = stepOf(paint, PaintStep::Kind::wrappedText);
        ASSERT_NE(wrapped, nullptr) << c.name;
        const std::u16string shown = wrapped->text;
        ASSERT_GT(shown.size(), 3u) << c.name;
        EXPECT_EQ(shown.substr(shown.size() - 3), u"...") << c.name;
        EXPECT_EQ(c.digest.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3))
            << c.name << ": the row shows the digest's start";
        EXPECT_TRUE(static_cast<DMUI_CMessageData*>(list.itemAt(0))->truncated) << c.name;
        const Rect box = wrapped->rect;
        const std::vector<TextLine> lines = measurer.wrapLines(shown, box.width());
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_LE(lines.size(), 3u) << c.name << ": the dots stay in the row's three lines";

        // The last line is drawn as far as its dots.
        const QImage image = picture(*widget);
        const QColor base = widget->listWidget()->palette().color(QPalette::Base);
        const TextLine last = lines.back();
        const int top = box.top + static_cast<int>(lines.size() - 1) * measurer.lineSpacing();
        const int end = box.left + measurer.textWidth(std::u16string_view(shown).substr(
                                       static_cast<std::size_t>(last.start),
                                       static_cast<std::size_t>(last.length)));
        EXPECT_NEAR(
            rightmostInk(image, box.left, box.right + 1, top, top + measurer.lineSpacing(), base),
            end, 2)
            << c.name;
        testing::saveScreenshot(*widget,
                                QStringLiteral("message-pane-cut-%1").arg(QLatin1String(c.name)));
    }
}

// A subject of any length is drawn cut to its cell with the dots, and the
// list takes no longer over it than over a short one.
TEST_F(DMUI_CLegendChildWndTest, ASubjectOfAnyLengthIsPaintedCutToItsCellWithDots) {
    for (const std::size_t length : {std::size_t{65536}, std::size_t{1} << 20}) {
        std::u16string subject;
        while (subject.size() < length) {
            subject += u"Quarterly budget review ";
        }
        subject.resize(length);
        BaseNoun::releaseAll(frame.first.lists[kMessageLegend].nouns());
        auto widget = show<MessageChildWndModel>(
            frame.first.lists[kMessageLegend],
            {makeMessage(subject, subject, {2020, 1, 1, 9, 0, 0}, subject, 10)});
        LegendListCtrlModel& list = *widget->pane().list();
        const RowPaint paint = list.paintRow(0);
        const PaintStep* line = stepOf(paint, PaintStep::Kind::text);
        ASSERT_NE(line, nullptr);
        ASSERT_GT(line->text.size(), 3u);
        EXPECT_EQ(line->text.substr(line->text.size() - 3), u"...") << length;
        EXPECT_EQ(subject.substr(0, line->text.size() - 3),
                  line->text.substr(0, line->text.size() - 3));

        const QImage image = picture(*widget);
        const QColor base = widget->listWidget()->palette().color(QPalette::Base);
        // The sender's cell begins at the column's edge.
        const int edge = widget->pane().columnEdge(1);
        const int cellEnd = edge - 4;
        const int top = list.rowRect(0).top;
        const int inkEnd = rightmostInk(image, 0, edge, top, top + list.lineHeight, base);
        EXPECT_LT(inkEnd, cellEnd) << "the subject stays in its cell";
        const QtTextMeasurer measurer(DMUI_CLegendListCtrl::listFont());
        EXPECT_GT(inkEnd, cellEnd - 4 - measurer.textWidth(u"W...")) << "and fills it to the dots";
        testing::saveScreenshot(*widget, QStringLiteral("message-pane-subject-%1").arg(length));
    }
}

} // namespace
} // namespace orvane::app
