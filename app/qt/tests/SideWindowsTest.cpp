// The floating status window and the recent-noun combo as widgets.

#include "RegistryScope.h"
#include "Screenshot.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/FrameCommands.h"
#include "orvane/app/qt/DMUI_CDocumentCombo.h"
#include "orvane/app/qt/DMUI_CStatusBar.h"
#include "orvane/app/qt/ListImages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <orvane/app/ComboFrame.h>
#include <orvane/model/FileInstance.h>
#include <orvane/model/Message.h>
#include <orvane/model/Person.h>
#include <vector>
#include <vestrel/ReleasePool.h>

namespace orvane::app {
namespace {

struct RecordingCommands : CommandTarget {
    void sendCommand(int command) override { sent.push_back(command); }
    CommandState commandState(int) const override { return {}; }
    std::vector<int> sent;
};

class StatusWindowTest : public ::testing::Test {
protected:
    StatusWindowTest() : settings(ScreenSize{1024, 768}) {
        settings.statusBarX = 300;
        settings.statusBarY = 200;
        window = std::make_unique<DMUI_CStatusBar>(commands, &frame, settings);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QImage picture() { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    RecordingCommands commands;
    QWidget frame;
    DMUI_CSettings settings;
    std::unique_ptr<DMUI_CStatusBar> window;
};

TEST_F(StatusWindowTest, LevelBarsAreStripesGrowingUpward) {
    window->setLevel(0, 100);
    window->setLevel(1, 50);
    const QImage image = picture();
    testing::saveScreenshot(*window, QStringLiteral("status-window"));
    const QRgb stripe = qRgb(73, 107, 168);
    const QRgb face = window->palette().button().color().rgb();
    // Level 100 on the first bar (rows 9 to 36): stripes from 36/35 up to 12/11.
    for (const int y : {36, 35, 32, 31, 12, 11}) {
        EXPECT_EQ(image.pixel(5, y), stripe) << "row " << y;
    }
    for (const int y : {34, 33, 10, 9}) {
        EXPECT_EQ(image.pixel(5, y), face) << "row " << y;
    }
    EXPECT_EQ(image.pixel(3, 36), stripe);
    EXPECT_EQ(image.pixel(10, 36), stripe);
    EXPECT_EQ(image.pixel(11, 36), face) << "the bar's right edge is outside";
    // Level 50 on the second bar (rows 45 to 73): 14 rows, stripes at 73 down to 60.
    for (const int y : {73, 72, 61, 60}) {
        EXPECT_EQ(image.pixel(5, y), stripe) << "row " << y;
    }
    EXPECT_EQ(image.pixel(5, 59), face);
    EXPECT_EQ(image.pixel(5, 57), face);
    // Level 0 draws nothing.
    EXPECT_EQ(image.pixel(5, 110), face);
    EXPECT_EQ(image.pixel(5, 109), face);
}

TEST_F(StatusWindowTest, OpacityFollowsTheSetting) {
    EXPECT_NEAR(window->windowOpacity(), 153 / 255.0, 0.01);
    window->previewOpacity(20);
    EXPECT_NEAR(window->windowOpacity(), 51 / 255.0, 0.01);
    window->setOpacity(false);
    EXPECT_NEAR(window->windowOpacity(), 1.0, 0.01);
    settings.statusTransparency = 100;
    window->setOpacity(true);
    EXPECT_NEAR(window->windowOpacity(), 1.0, 0.01);
}

TEST_F(StatusWindowTest, HoverLightsAButtonUntilThePointerLeaves) {
    QPoint pointer = window->mapToGlobal(QPoint(20, 50));
    window->setCursorSource([&pointer] { return pointer; });
    const QImage before = picture();
    QTest::mouseMove(window.get(), QPoint(20, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->model().hotIndex() == 1; }, 5000));
    EXPECT_TRUE(window->hoverTimerActive());
    EXPECT_NE(picture().copy(14, 39, 32, 34), before.copy(14, 39, 32, 34)) << "the hot picture";

    QTest::qWait(300);
    EXPECT_EQ(window->model().hotIndex(), 1) << "the pointer is still over it";
    pointer = window->mapToGlobal(QPoint(30, 112));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->model().hotIndex() == -1; }, 5000));
    EXPECT_FALSE(window->hoverTimerActive());
    EXPECT_EQ(picture().copy(14, 39, 32, 34), before.copy(14, 39, 32, 34));
}

TEST_F(StatusWindowTest, AClickShowsItsLegendAndBringsTheFrameBack) {
    frame.showMinimized();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(30, 90));
    EXPECT_EQ(commands.sent, std::vector<int>{kCmdShowPeople});
    EXPECT_FALSE(frame.isMinimized());

    frame.showMinimized();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(30, 112));
    EXPECT_EQ(commands.sent.size(), 1u) << "below the buttons: no command";
    EXPECT_FALSE(frame.isMinimized()) << "but the frame comes back";
}

TEST_F(StatusWindowTest, ClosingHidesAndMovingUpdatesTheSettingsOnly) {
    window->close();
    EXPECT_FALSE(window->isVisible());
    window->show();
    window->move(410, 220);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.statusBarX == 410; }, 5000));
    EXPECT_EQ(settings.statusBarY, 220);
}

struct FakeComboFrame : ComboFrame {
    bool activateNoun(BaseNoun* noun, bool showInCombo) override {
        activated.push_back(noun->getName());
        shown.push_back(showInCombo);
        return true;
    }
    bool hasRelatedNouns() override { return true; }
    int shownLegend() const override { return legend; }
    std::vector<std::u16string> activated;
    std::vector<bool> shown;
    int legend = kFileLegend;
};

class ComboTest : public ::testing::Test {
protected:
    ComboTest() : combo(frame, &frameWindow) {
        DMUI_CIconCache::shared().setIconSource(&images);
        combo.initialize();
        combo.resize(240, 24);
        combo.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&combo));
    }
    ~ComboTest() override { DMUI_CIconCache::shared().setIconSource(nullptr); }

    testing::RegistryScope registry;
    vestrel::ReleasePool pool;
    ListImages images;
    FakeComboFrame frame;
    QWidget frameWindow;
    DMUI_CDocumentCombo combo;
};

TEST_F(ComboTest, EnterOnATypedNameActivatesANounOfTheShownLegend) {
    combo.lineEdit()->setFocus();
    QTest::keyClicks(combo.lineEdit(), "report.txt");
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(frame.activated, std::vector<std::u16string>{u"report.txt"});
    EXPECT_EQ(frame.shown, std::vector<bool>{true});
    EXPECT_EQ(combo.count(), 0) << "typing alone lists nothing";
}

TEST_F(ComboTest, ChoosingAnEntryActivatesItWithoutReordering) {
    for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt"}) {
        auto noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance());
        noun->setName(name);
        combo.setCurrentNoun(noun.get(), true);
    }
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "c.txt");
    EXPECT_EQ(combo.currentText(), "c.txt");
    testing::saveScreenshot(combo, QStringLiteral("recent-noun-combo"));

    combo.setCurrentIndex(2);
    emit combo.activated(2);
    EXPECT_EQ(frame.activated, std::vector<std::u16string>{u"a.txt"});
    EXPECT_EQ(frame.shown, std::vector<bool>{false});
    EXPECT_EQ(combo.itemText(0), "c.txt");
    EXPECT_EQ(combo.itemText(2), "a.txt");
    EXPECT_EQ(combo.currentIndex(), 2);
}

// A name longer than the box, as a subject of 30,008 characters is, is
// shown from its beginning: the box looks as it does with the name's start
// alone, whether the name is remembered or only shown.
TEST_F(ComboTest, ALongNameIsShownFromItsBeginning) {
    std::u16string subject;
    for (int word = 1; subject.size() < 30008; ++word) {
        const std::string number = std::to_string(100000 + word).substr(1);
        subject += u"word" + std::u16string(number.begin(), number.end()) + u" ";
    }
    subject.resize(30008);
    const auto message = [](std::u16string_view name) {
        auto noun = vestrel::Ref<BaseNoun>::adopt(new Message());
        noun->setName(name);
        return noun;
    };
    const auto start = message(subject.substr(0, 80));
    combo.setCurrentNoun(start.get(), false);
    const QImage expected = combo.lineEdit()->grab().toImage();
    for (const bool remember : {true, false}) {
        const auto whole = message(subject);
        combo.setCurrentNoun(whole.get(), remember);
        QApplication::processEvents();
        EXPECT_EQ(combo.lineEdit()->cursorPosition(), 0) << remember;
        EXPECT_EQ(combo.lineEdit()->grab().toImage(), expected)
            << (remember ? "remembered" : "shown") << ": the box shows the name's start";
        testing::saveScreenshot(
            combo, QStringLiteral("combo-long-name-%1").arg(remember ? "remembered" : "shown"));
    }
}

} // namespace
} // namespace orvane::app
