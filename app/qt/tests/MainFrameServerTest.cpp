// The main frame against the stand-in data server, whose signals reach the
// frame's window through Flarepost: a noun made active through the server
// comes back as its legend in the panes.

#include "Screenshot.h"
#include "StandInFrame.h"
#include "orvane/app/qt/DMUI_CDocumentCombo.h"
#include "orvane/app/qt/DMUI_CErrorDlg.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <orvane/app/ErrorDialogText.h>
#include <orvane/app/ErrorDisplay.h>
#include <orvane/app/FrameCommands.h>
#include <orvane/model/FileInstance.h>
#include <orvane/model/Message.h>
#include <orvane/model/Person.h>
#include <string>
#include <vector>
#include <vestrel/TextEncoding.h>

namespace orvane::app {
namespace {

using testing::makeNoun;
using vestrel::Ref;

class MainFrameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto noPauses = [](testing::StandInFrame::FrameOptions& options) {
            options.pause = [](std::chrono::milliseconds) {};
        };
        ASSERT_EQ(standIn.start(noPauses), "");
        frame = standIn.frame();
        ASSERT_FALSE(frame->hiddenUntilServerReady()) << "connected at once";
    }

    void relate(BaseNoun* noun, const std::string& kind, int count) {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i + 1);
            Ref<BaseNoun> other;
            if (kind == "message") {
                other = makeNoun<Message>("outlook:/inbox/" + n, "Budget review " + n);
                auto* message = static_cast<Message*>(other.get());
                message->setSender(u"Ann Example");
                message->setDate(vestrel::DateTime(2026, 12, 10 + i, 9, 30, 0));
            } else if (kind == "person") {
                other = makeNoun<Person>("mailto:ann" + n + "@example.org", "Ann Example " + n);
            } else {
                other = makeNoun<FileInstance>("file:///home/ann/plans/plan" + n + ".txt",
                                               "plan" + n + ".txt");
            }
            ASSERT_TRUE(standIn.relate(noun, other.get()));
        }
    }
    int shownItems(int legend) const {
        return frame->singlePane(legend)->pane().list()->itemCount();
    }

    testing::StandInFrame standIn;
    DMUI_CMessageLegendFrame* frame = nullptr;
};

TEST_F(MainFrameServerTest, ANounMadeActiveThroughTheServerShowsItsLegend) {
    frame->resize(640, 420);
    Ref<BaseNoun> active = makeNoun<FileInstance>("file:///home/ann/budget.xls", "budget.xls");
    relate(active.get(), "message", 4);
    relate(active.get(), "file", 3);
    relate(active.get(), "person", 2);

    ASSERT_TRUE(frame->activateNoun(active.get(), true));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Shown, and the progress has run out to 100 and gone.
            return shownItems(kMessageLegend) == 4 && frame->flow().progress() == 0 &&
                   !frame->progressBar()->isVisible();
        },
        30000));
    EXPECT_EQ(shownItems(kFileLegend), 3);
    EXPECT_EQ(shownItems(kPeopleLegend), 2);
    EXPECT_EQ(frame->statusText(), u"  4 messages displayed");
    ASSERT_EQ(frame->combo()->count(), 1) << "a legend with related nouns is remembered";
    EXPECT_EQ(frame->combo()->currentText(), "budget.xls");
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{});
    frame->raise();
    QTest::qWait(50);
    testing::saveScreenshot(*frame, QStringLiteral("orvane-legend"));

    frame->onCommand(kCmdShowFiles);
    EXPECT_EQ(frame->statusText(), u"  3 files displayed");
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

// A new progress value is painted with the rest of the window when the loop
// next turns, not at once: the window would otherwise be painted and sent
// to the display before the legend part that moved the bar is even shown.
TEST_F(MainFrameServerTest, TheProgressBarShowsANewValueOnTheLoopsNextTurn) {
    frame->resize(640, 420);
    frame->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    PaintCounter painted;
    frame->progressBar()->installEventFilter(&painted);
    frame->startProgress(100);
    frame->setProgressPos(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted.paints > 0; }, 30000));

    painted.paints = 0;
    frame->setProgressPos(50);
    EXPECT_EQ(frame->progressBar()->value(), 50);
    EXPECT_EQ(painted.paints, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted.paints > 0; }, 30000));
    frame->hideProgress();
}

// The stand-in keeps nouns by their URL and refuses a typed one, which has
// none; the frame still makes it the user's noun and reports the refusal.
// So it does with all three panes shown (View All).
TEST_F(MainFrameServerTest, EnterInTheComboAsksTheServerForATypedMessage) {
    // The start-up picture would take the first key for itself.
    DMUI_CSplashScreen::hideSplashScreen();
    const struct {
        bool viewAll;
        const char* typed;
    } cases[] = {{false, "Quarterly numbers"}, {true, "Budget talks"}};
    std::vector<std::u16string> errors;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewAll ? "View All" : "one pane");
        frame->setViewAll(c.viewAll);
        // The user clicks into the combo's field and types: the keys go to
        // whichever widget has the focus, as a user's keys do.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QTest::mouseClick(frame->combo()->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(frame->combo()->comboHasFocus());
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        frame->combo()->lineEdit()->clear();
        QTest::keyClicks(focused, c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_NE(frame->flow().currentNoun(), nullptr);
        EXPECT_EQ(frame->flow().currentNoun()->getName(),
                  vestrel::fromNarrow(c.typed, vestrel::kEncodingUtf8));
        EXPECT_TRUE(frame->flow().currentNoun()->isMessage());
        EXPECT_TRUE(frame->flow().currentNoun()->getBoolProperty("IsUserEntered"));
        // Nothing gathered has that name: the user is told so.
        errors.push_back(u"Error_32865");
        EXPECT_EQ(standIn.errors(), errors);
        EXPECT_EQ(frame->combo()->count(), 0) << "nothing is remembered";
    }
}

// A message whose subject runs to a megabyte, as anyone who can send the
// user mail can make one: its row is painted like any other, and the window
// goes on answering while it is in view.
TEST_F(MainFrameServerTest, TheWindowAnswersWhileAMessageWithAHugeSubjectIsInView) {
    frame->resize(640, 420);
    DMUI_CSplashScreen::hideSplashScreen();
    Ref<BaseNoun> active = makeNoun<Person>("mailto:mallory@example.org", "Mallory");
    std::string subject;
    while (subject.size() < (1u << 20)) {
        subject += "Quarterly budget review ";
    }
    subject.resize(1u << 20);
    Ref<BaseNoun> huge = makeNoun<Message>("outlook:/inbox/huge", subject);
    static_cast<Message*>(huge.get())->setSender(u"Mallory");
    static_cast<Message*>(huge.get())->setDate(vestrel::DateTime(2026, 12, 10, 9, 30, 0));
    ASSERT_TRUE(standIn.relate(active.get(), huge.get()));

    ASSERT_TRUE(frame->activateNoun(active.get(), true));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return shownItems(kMessageLegend) == 1 && frame->flow().progress() == 0 &&
                   !frame->progressBar()->isVisible();
        },
        30000));
    frame->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // The row is painted, then the loop takes the next event.
    const QImage painted = frame->grab().toImage();
    ASSERT_FALSE(painted.isNull());
    bool answered = false;
    QTimer::singleShot(0, frame, [&] { answered = true; });
    frame->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{});
    testing::saveScreenshot(*frame, QStringLiteral("orvane-huge-subject"));
}

// The box names the active item with its picture, and nothing else: a name
// that found nothing stays as typed, without the earlier item's picture,
// while the earlier item's legend stays; Enter on an empty box makes an item
// nothing is known of active, with no error and empty legends.
TEST_F(MainFrameServerTest, TheBoxShowsOnlyTheActiveItem) {
    DMUI_CSplashScreen::hideSplashScreen();
    frame->resize(640, 420);
    Ref<BaseNoun> ann = makeNoun<Person>("mailto:ann@example.org", "Ann Example");
    relate(ann.get(), "message", 2);
    ASSERT_TRUE(frame->activateNoun(ann.get(), true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownItems(kMessageLegend) == 2; }, 30000));
    frame->onCommand(kCmdShowPeople);
    DMUI_CDocumentCombo* combo = frame->combo();
    const auto pictureShown = [combo] {
        const QList<QAction*> actions = combo->lineEdit()->actions();
        return std::any_of(actions.begin(), actions.end(),
                           [](const QAction* a) { return a->isVisible(); });
    };
    ASSERT_EQ(combo->currentText(), "Ann Example");
    ASSERT_TRUE(pictureShown());

    const auto enter = [&](const char* typed) {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(combo->comboHasFocus());
        combo->lineEdit()->clear();
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    ASSERT_NO_FATAL_FAILURE(enter("Nobody Known"));
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{u"Error_32865"});
    EXPECT_EQ(combo->currentText(), "Nobody Known");
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->history().shownNoun(), nullptr);
    EXPECT_FALSE(pictureShown()) << "no other item's picture beside the typed name";
    EXPECT_EQ(shownItems(kMessageLegend), 2) << "the active item's legend stays";
    testing::saveScreenshot(*combo, QStringLiteral("combo-name-found-nothing"));
    ASSERT_NE(standIn.lastError(), nullptr);
    {
        DMUI_CErrorDlg dialog;
        dialog.prepare(errorDialogText(*standIn.lastError()));
        dialog.show();
        testing::saveScreenshot(dialog, QStringLiteral("error-name-found-nothing"));
    }

    ASSERT_NO_FATAL_FAILURE(enter(""));
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{u"Error_32865"}) << "no new error";
    ASSERT_NE(frame->flow().currentNoun(), nullptr);
    EXPECT_TRUE(frame->flow().currentNoun()->isPerson());
    EXPECT_EQ(frame->flow().currentNoun()->getName(), u"");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownItems(kMessageLegend) == 0; }, 30000))
        << "nothing is known of an item without a name";
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(combo->count(), 1) << "Ann stays in the history";
    testing::saveScreenshot(*frame, QStringLiteral("combo-empty-enter"));
}

} // namespace
} // namespace orvane::app
