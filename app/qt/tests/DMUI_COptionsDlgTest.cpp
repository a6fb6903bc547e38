#include "orvane/app/qt/DMUI_COptionsDlg.h"

#include "ModalHelper.h"
#include "Screenshot.h"
#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/OptionsHost.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <orvane/platform/registry/HiveLocations.h>
#include <sstream>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

namespace reg = platform::registry;

struct RecordingHost : OptionsHost {
    void previewStatusOpacity(int transparency) override { previews.push_back(transparency); }
    void restoreStatusOpacity() override { ++restores; }
    void runSetupWizard() override {
        ++wizardRuns;
        if (duringWizard) {
            duringWizard();
        }
    }
    std::function<void()> duringWizard;
    std::vector<int> previews;
    int restores = 0;
    int wizardRuns = 0;
};

struct CountingEffects : SettingsEffects {
    void applyAlwaysOnTop() override { ++applied; }
    void applyAdvancedUI() override { ++applied; }
    void applyStatusTransparency() override { ++applied; }
    void showMessage(const std::u16string&) override {}
    int applied = 0;
};

class OptionsDialogTest : public ::testing::Test {
protected:
    OptionsDialogTest() {
        reg::HiveLocations::setDefault(
            {folder.path() / "user", folder.path() / "machine", folder.path()});
        settings.load();
    }
    ~OptionsDialogTest() override {
        reg::HiveLocations::setDefault(reg::HiveLocations::fromEnvironment());
    }

    std::string userHive() const {
        std::ifstream in(folder.path() / "user" / "hkcu.json", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static int stored(const std::u16string& name) {
        KVRX_CRegistry registry;
        EXPECT_TRUE(registry.open(u"Orvane\\Settings", u"Vestrel"));
        return registry.readDword(name, -1);
    }
    // Runs the options command with the user's part done by act on the open dialog.
    void run(const std::function<void(DMUI_COptionsDlg&)>& act) {
        testing::whenModalOpens(
            [act](QWidget* modal) { act(*static_cast<DMUI_COptionsDlg*>(modal)); });
        runOptionsCommand(&frame, settings, host, effects);
    }

    vestrel::testing::TempFolder folder;
    DMUI_CSettings settings{ScreenSize{1024, 768}};
    RecordingHost host;
    CountingEffects effects;
    QWidget frame;
};

TEST_F(OptionsDialogTest, AutoHideDisablesTheTransparencySliderAndItsLabel) {
    DMUI_COptionsDlg dialog(host);
    settings.advancedUI = 0;
    dialog.setFrom(settings);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.transparencySlider()->isEnabled());
    testing::saveScreenshot(dialog, QStringLiteral("options-dialog"));

    QTest::mouseClick(dialog.autoHideBox(), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_FALSE(dialog.transparencySlider()->isEnabled());
    EXPECT_FALSE(dialog.transparencyLabel()->isEnabled());
    QTest::mouseClick(dialog.autoHideBox(), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(dialog.transparencySlider()->isEnabled());
    EXPECT_TRUE(dialog.transparencyLabel()->isEnabled());

    settings.advancedUI = 1;
    dialog.setFrom(settings);
    EXPECT_FALSE(dialog.transparencySlider()->isEnabled()) << "a stored auto hide disables at once";
}

TEST_F(OptionsDialogTest, ReleasingTheSliderPreviewsAndCancelRestores) {
    const int before = settings.statusTransparency;
    run([](DMUI_COptionsDlg& dialog) {
        QSlider* slider = dialog.transparencySlider();
        slider->setFocus();
        // Keys change the value without a preview.
        QTest::keyClick(slider, Qt::Key_Right);
        slider->setSliderDown(true);
        slider->setSliderPosition(20);
        slider->setSliderDown(false);
        dialog.cancelButton()->click();
    });
    EXPECT_EQ(host.previews, std::vector<int>{20});
    EXPECT_EQ(host.restores, 1);
    EXPECT_EQ(settings.statusTransparency, before);
    EXPECT_EQ(effects.applied, 0);
}

TEST_F(OptionsDialogTest, OkWithoutChangesWritesNothing) {
    ASSERT_TRUE(settings.save());
    const std::string hive = userHive();
    ASSERT_FALSE(hive.empty());
    std::filesystem::remove(folder.path() / "user" / "hkcu.json");

    run([](DMUI_COptionsDlg& dialog) { dialog.okButton()->click(); });
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "user" / "hkcu.json"));
    EXPECT_EQ(effects.applied, 0);
    EXPECT_EQ(host.restores, 0);

    run([](DMUI_COptionsDlg& dialog) {
        dialog.alwaysOnTopBox()->click();
        dialog.okButton()->click();
    });
    EXPECT_EQ(effects.applied, 1);
    EXPECT_EQ(stored(u"AlwaysOnTop"), settings.alwaysOnTop);
}

TEST_F(OptionsDialogTest, AnOpacityOutsideTheRangeIsStoredAsTheNearerEnd) {
    struct Case {
        int stored;
        int shown;
    };
    for (const Case c : {Case{5, 20}, Case{250, 100}, Case{-3, 20}}) {
        settings.statusTransparency = c.stored;
        int shown = 0;
        run([&shown](DMUI_COptionsDlg& dialog) {
            shown = dialog.transparencySlider()->value();
            dialog.okButton()->click();
        });
        EXPECT_EQ(shown, c.shown) << c.stored;
        EXPECT_EQ(settings.statusTransparency, c.shown) << c.stored;
        EXPECT_EQ(stored(u"StatusTransparency"), c.shown) << c.stored;
    }
}

TEST_F(OptionsDialogTest, StartWizardRunsItAndDiscardsTheDialogsChanges) {
    const DMUI_CSettings before = settings;
    frame.hide();
    bool hiddenDuringWizard = false;
    run([&](DMUI_COptionsDlg& dialog) {
        dialog.autoHideBox()->click();
        dialog.alwaysOnTopBox()->click();
        host.duringWizard = [&] { hiddenDuringWizard = !dialog.isVisible(); };
        dialog.startWizardButton()->click();
    });
    EXPECT_EQ(host.wizardRuns, 1);
    EXPECT_TRUE(hiddenDuringWizard);
    EXPECT_TRUE(frame.isVisible()) << "the frame is shown again after the wizard";
    EXPECT_EQ(settings.advancedUI, before.advancedUI);
    EXPECT_EQ(settings.alwaysOnTop, before.alwaysOnTop);
    EXPECT_EQ(effects.applied, 0);
}

} // namespace
} // namespace orvane::app
