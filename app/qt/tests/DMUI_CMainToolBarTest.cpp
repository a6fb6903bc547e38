// The toolbar as drawn: level stripes, pictures, button sets, clicks and
// tooltips.

#include "orvane/app/qt/DMUI_CMainToolBar.h"

#include "BarTestSupport.h"
#include "Screenshot.h"
#include "orvane/app/qt/MainToolBarHost.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace orvane::app {
namespace {

using testing::RecordingCommands;
using testing::rowsOfColour;

const QColor kStripe(73, 107, 168);

struct FakeToolBarHost : MainToolBarHost {
    CommandTarget& commandTarget() override { return commands; }
    QWidget* createCombo(QWidget* toolbar) override {
        if (failCombo) {
            return nullptr;
        }
        auto* combo = new QComboBox(toolbar);
        combo->setEditable(true);
        combo->addItem(QStringLiteral("Quarterly report"));
        return combo;
    }
    void bringFrameToFront() override { ++broughtToFront; }
    RecordingCommands commands;
    bool failCombo = false;
    int broughtToFront = 0;
};

class MainToolBarTest : public ::testing::Test {
protected:
    MainToolBarTest() : settings(ScreenSize{1024, 768}) {}

    std::unique_ptr<DMUI_CMainToolBar> makeToolBar() {
        auto toolbar = std::make_unique<DMUI_CMainToolBar>(host, settings);
        EXPECT_TRUE(toolbar->create());
        toolbar->resize(500, toolbar->sizeHint().height());
        toolbar->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(toolbar.get()));
        return toolbar;
    }

    void click(QWidget& widget, QPoint at) {
        QTest::mousePress(&widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&widget, Qt::LeftButton, {}, at);
    }

    FakeToolBarHost host;
    DMUI_CSettings settings;
};

TEST_F(MainToolBarTest, LevelStripesOfTheLegendButtons) {
    auto toolbar = makeToolBar();
    toolbar->setLevel(1, 50);
    toolbar->setLevel(2, 100);
    QImage image = toolbar->grab().toImage();
    testing::saveScreenshot(*toolbar, "toolbar-basic-levels");

    // Files (x 52..104, 41 high): 13 of 27 rows, stripes at bottom - 7, - 11,
    // - 15 and - 19 with the row above each.
    EXPECT_EQ(rowsOfColour(image, 56, 0, 42, kStripe),
              (std::vector<int>{21, 22, 25, 26, 29, 30, 33, 34}));
    EXPECT_EQ(rowsOfColour(image, 64, 0, 42, kStripe).size(), 8u);
    EXPECT_TRUE(rowsOfColour(image, 55, 0, 42, kStripe).empty()) << "left of the bar";
    EXPECT_TRUE(rowsOfColour(image, 65, 0, 42, kStripe).empty()) << "right of the bar";
    // People (x 104..156) at 100: the whole bar height.
    EXPECT_EQ(rowsOfColour(image, 110, 0, 42, kStripe),
              (std::vector<int>{9, 10, 13, 14, 17, 18, 21, 22, 25, 26, 29, 30, 33, 34}));
    // Messages at 0: none.
    EXPECT_TRUE(rowsOfColour(image, 6, 0, 42, kStripe).empty());
    // The files picture stands right of its bar.
    EXPECT_NE(image.pixelColor(52 + 16 + 16, 4 + 16), image.pixelColor(52 + 14, 20));
}

TEST_F(MainToolBarTest, SwitchingTheSettingReplacesTheButtonsAndKeepsTheLevels) {
    auto toolbar = makeToolBar();
    toolbar->setLevel(0, 60);
    int basicComboLeft = toolbar->combo()->x();
    EXPECT_EQ(basicComboLeft, 222);

    settings.advancedUI = 1;
    toolbar->loadButtons();
    EXPECT_EQ(toolbar->buttons().find(kCmdShowMessages), nullptr);
    EXPECT_NE(toolbar->buttons().find(kCmdLockWindow), nullptr);
    EXPECT_EQ(toolbar->height(), 39);
    EXPECT_EQ(toolbar->combo()->x(), 104);
    QImage advanced = toolbar->grab().toImage();
    testing::saveScreenshot(*toolbar, "toolbar-advanced");
    EXPECT_TRUE(rowsOfColour(advanced, 6, 0, 38, kStripe).empty());

    settings.advancedUI = 0;
    toolbar->loadButtons();
    EXPECT_EQ(toolbar->level(0), 60);
    QImage basic = toolbar->grab().toImage();
    EXPECT_FALSE(rowsOfColour(basic, 6, 0, 42, kStripe).empty());
}

TEST_F(MainToolBarTest, ClicksSendCommandsAndTheLockButtonToggles) {
    auto toolbar = makeToolBar();
    click(*toolbar, QPoint(70, 20));
    click(*toolbar, QPoint(190, 20));
    click(*toolbar, QPoint(165, 20)); // the separator
    EXPECT_EQ(host.commands.sent, (std::vector<int>{kCmdShowFiles, kCmdWatchApplications}));

    host.commands.states[kCmdShowPeople] = CommandState{false, false};
    click(*toolbar, QPoint(120, 20));
    EXPECT_EQ(host.commands.sent.size(), 2u) << "a disabled button sends nothing";

    settings.advancedUI = 1;
    toolbar->loadButtons();
    click(*toolbar, QPoint(18, 18));
    EXPECT_TRUE(toolbar->isButtonChecked(kCmdLockWindow));
    EXPECT_EQ(host.commands.sent.back(), kCmdLockWindow);
    click(*toolbar, QPoint(18, 18));
    EXPECT_FALSE(toolbar->isButtonChecked(kCmdLockWindow));
}

TEST_F(MainToolBarTest, TooltipsAndCombo) {
    auto toolbar = makeToolBar();
    EXPECT_EQ(toolbar->toolTipAt(QPoint(10, 10)), QStringLiteral("Show Messages"));
    EXPECT_EQ(toolbar->toolTipAt(QPoint(60, 10)), QStringLiteral("Show Files"));
    EXPECT_EQ(toolbar->toolTipAt(QPoint(110, 10)), QStringLiteral("Show People"));
    EXPECT_EQ(toolbar->toolTipAt(QPoint(200, 10)), QStringLiteral("Watch Applications"));
    EXPECT_TRUE(toolbar->toolTipAt(QPoint(170, 10)).isEmpty());
    QPoint inCombo = toolbar->combo()->geometry().center();
    EXPECT_EQ(toolbar->toolTipAt(inCombo),
              QStringLiteral("The item whose messages, files and people are shown: pick a recent "
                             "one, or type a name and press Enter"));
    EXPECT_EQ(toolbar->combo()->geometry().right(), 500 - 2);

    settings.advancedUI = 1;
    toolbar->loadButtons();
    EXPECT_EQ(toolbar->toolTipAt(QPoint(10, 10)), QStringLiteral("Lock Window"));

    host.failCombo = true;
    DMUI_CMainToolBar failing(host, settings);
    EXPECT_FALSE(failing.create());
}

} // namespace
} // namespace orvane::app
