#include "orvane/app/DMUI_CSettings.h"

#include "RegistryScope.h"
#include "orvane/app/KVRX_CRegistry.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::app {
namespace {

constexpr ScreenSize kScreen{1024, 768};

struct RecordingEffects : SettingsEffects {
    void applyAlwaysOnTop() override { calls.push_back("topmost"); }
    void applyAdvancedUI() override { calls.push_back("mode"); }
    void applyStatusTransparency() override { calls.push_back("opacity"); }
    void showMessage(const std::u16string& text) override { messages.push_back(text); }
    std::vector<std::string> calls;
    std::vector<std::u16string> messages;
};

class DMUI_CSettingsTest : public ::testing::Test {
protected:
    DMUI_CSettingsTest() {
        DMUI_CSettings::setScreenSource([] { return kScreen; });
    }
    ~DMUI_CSettingsTest() override { DMUI_CSettings::setScreenSource(nullptr); }

    static void store(const std::vector<std::pair<std::u16string, std::uint32_t>>& values) {
        KVRX_CRegistry registry;
        ASSERT_TRUE(registry.open(u"Orvane\\Settings", u"Vestrel"));
        for (const auto& [name, value] : values) {
            ASSERT_TRUE(registry.writeDword(name, value));
        }
    }
    static int stored(const std::u16string& name) {
        KVRX_CRegistry registry;
        EXPECT_TRUE(registry.open(u"Orvane\\Settings", u"Vestrel"));
        return registry.readDword(name, -12345);
    }

    testing::RegistryScope registry;
};

TEST_F(DMUI_CSettingsTest, FirstRunGivesTheDefaultsAndExitStoresThem) {
    DMUI_CSettings& settings = DMUI_CSettings::getInstance();
    EXPECT_FALSE(settings.save()) << "nothing is saved before loading";
    settings.load();
    EXPECT_TRUE(settings.loaded);
    EXPECT_EQ(settings.alwaysOnTop, 1);
    EXPECT_EQ(settings.advancedUI, 0);
    EXPECT_EQ(settings.statusTransparency, 60);
    EXPECT_EQ(settings.statusBarX, 1024 - 60);
    EXPECT_EQ(settings.statusBarY, 768 / 8);

    DMUI_CSettings::destroyInstance();
    EXPECT_EQ(stored(u"AlwaysOnTop"), 1);
    EXPECT_EQ(stored(u"AdvancedUI"), 0);
    EXPECT_EQ(stored(u"StatusBarX"), 964);
    EXPECT_EQ(stored(u"StatusBarY"), 96);
    EXPECT_EQ(stored(u"StatusTransparency"), 60);
}

TEST_F(DMUI_CSettingsTest, StoredValuesAreReadBack) {
    store({{u"AlwaysOnTop", 0},
           {u"AdvancedUI", 1},
           {u"StatusBarX", 300},
           {u"StatusBarY", 200},
           {u"StatusTransparency", 85}});
    DMUI_CSettings settings(kScreen);
    settings.load();
    EXPECT_EQ(settings.alwaysOnTop, 0);
    EXPECT_EQ(settings.advancedUI, 1);
    EXPECT_EQ(settings.statusBarX, 300);
    EXPECT_EQ(settings.statusBarY, 200);
    EXPECT_EQ(settings.statusTransparency, 85);
}

// A place the program stored itself comes back at the next start (the
// status window kept clear of the frame sits near the screen's top); only
// one off every screen, or too close to its right or bottom edge to take
// the window by its title bar, gives way to the default.
TEST_F(DMUI_CSettingsTest, PositionIsTakenWhenItLiesOnAScreen) {
    struct Case {
        std::uint32_t x, y;
        bool taken;
    };
    const Case cases[] = {
        {10, 10, true},           {30, 60, true},           {1004, 60, false}, {1003, 60, true},
        {20, 50, true},           {19, 50, true},           {20, 49, true},    {500, 717, true},
        {500, 718, false},        {0xFFFFFFF6u, 60, false}, {0, 0, true},      {964, 27, true},
        {60, 0xFFFFFFF6u, false},
    };
    for (const auto& c : cases) {
        store({{u"StatusBarX", c.x}, {u"StatusBarY", c.y}});
        DMUI_CSettings settings(kScreen);
        settings.load();
        const bool taken = settings.statusBarX == static_cast<int>(c.x) &&
                           settings.statusBarY == static_cast<int>(c.y);
        EXPECT_EQ(taken, c.taken) << c.x << "," << c.y;
        if (!c.taken) {
            EXPECT_EQ(settings.statusBarX, 964);
            EXPECT_EQ(settings.statusBarY, 96);
        }
    }
}

// With a second screen left of the primary one, a place on it is taken;
// once that screen is gone, the same place gives way to the default.
TEST_F(DMUI_CSettingsTest, APlaceOnAnotherScreenLastsWhileThatScreenDoes) {
    store({{u"StatusBarX", static_cast<std::uint32_t>(-700)}, {u"StatusBarY", 100}});
    DMUI_CSettings::setScreensSource([] {
        return std::vector<Rect>{Rect{-800, 0, 0, 600}, Rect{0, 0, 1024, 768}};
    });
    DMUI_CSettings twoScreens(kScreen);
    twoScreens.load();
    EXPECT_EQ(twoScreens.statusBarX, -700);
    EXPECT_EQ(twoScreens.statusBarY, 100);
    DMUI_CSettings::setScreensSource([] { return std::vector<Rect>{Rect{0, 0, 1024, 768}}; });
    DMUI_CSettings oneScreen(kScreen);
    oneScreen.load();
    EXPECT_EQ(oneScreen.statusBarX, 964);
    DMUI_CSettings::setScreensSource(nullptr);
}

TEST_F(DMUI_CSettingsTest, TransparencyIsKeptBetween20And100) {
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 20}, {19, 20}, {20, 20}, {55, 55}, {100, 100}, {101, 100}, {0x80000000u, 20},
    };
    for (const auto& [storedValue, loaded] : cases) {
        store({{u"StatusTransparency", storedValue}});
        DMUI_CSettings settings(kScreen);
        settings.load();
        EXPECT_EQ(settings.statusTransparency, loaded) << storedValue;
    }
}

TEST_F(DMUI_CSettingsTest, ApplyTakesOverChangesAndSavesOnlyThen) {
    DMUI_CSettings settings(kScreen);
    settings.load();
    RecordingEffects effects;
    EXPECT_FALSE(settings.apply(DMUI_CSettings(settings), effects));
    EXPECT_TRUE(effects.calls.empty());
    EXPECT_EQ(stored(u"AlwaysOnTop"), -12345) << "an unchanged copy writes nothing";

    DMUI_CSettings edited(settings);
    edited.advancedUI = 1;
    edited.statusTransparency = 40;
    edited.statusBarX = 100; // positions are not taken over
    EXPECT_TRUE(settings.apply(edited, effects));
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"mode", "opacity"}));
    EXPECT_EQ(settings.advancedUI, 1);
    EXPECT_EQ(settings.statusTransparency, 40);
    EXPECT_EQ(settings.statusBarX, 964);
    EXPECT_EQ(stored(u"AdvancedUI"), 1);
    EXPECT_EQ(stored(u"StatusTransparency"), 40);
    EXPECT_TRUE(effects.messages.empty());

    DMUI_CSettings unloaded(kScreen);
    DMUI_CSettings topmostOff(unloaded);
    topmostOff.alwaysOnTop = 1;
    EXPECT_TRUE(unloaded.apply(topmostOff, effects));
    EXPECT_EQ(effects.messages,
              std::vector<std::u16string>{u"Error: writing settings to the Registry failed."});
}

TEST_F(DMUI_CSettingsTest, RegistryReadsFallBackToTheirDefaults) {
    KVRX_CRegistry registry;
    EXPECT_EQ(registry.readDword(u"X", 7), 7) << "closed";
    EXPECT_FALSE(registry.writeDword(u"X", 1));
    ASSERT_TRUE(registry.open(u"Orvane", u"Vestrel"));
    EXPECT_TRUE(registry.writeString(u"DefaultPath", u"/home/a/"));
    EXPECT_EQ(registry.readString(u"DefaultPath", u"none"), u"/home/a/");
    EXPECT_EQ(registry.readDword(u"DefaultPath", 7), 7) << "a string is not a number";
    EXPECT_EQ(registry.readString(u"Missing", u"none"), u"none");

    EXPECT_TRUE(registry.writeDword(u"Width", 5, u"Columns\\File"));
    EXPECT_EQ(registry.readDword(u"Width", 0, u"Columns\\File"), 5);
    EXPECT_TRUE(registry.deleteValue(u"Width", u"Columns\\File"));
    EXPECT_EQ(registry.readDword(u"Width", 0, u"Columns\\File"), 0);
    EXPECT_FALSE(registry.deleteKey(u""));
    EXPECT_TRUE(registry.deleteKey(u"Columns\\File"));

    const std::vector<std::uint8_t> text = {'<', 'n', '>'};
    EXPECT_TRUE(registry.writeStringBytes(u"Document1", text, u"Backtrail"));
    EXPECT_EQ(registry.readBytes(u"Document1", u"Backtrail"), text);
    EXPECT_FALSE(registry.readBytes(u"Document2", u"Backtrail"));
}

TEST_F(DMUI_CSettingsTest, FixedSizeRecordsOfAnyOtherSizeCountAsMissing) {
    KVRX_CRegistry registry;
    ASSERT_TRUE(registry.open(u"Orvane", u"Vestrel"));
    for (const std::size_t size : {0u, 35u, 36u, 37u}) {
        const std::vector<std::uint8_t> record(size, 0x24);
        ASSERT_TRUE(registry.writeStringBytes(u"WindowState", record));
        const auto read = registry.readExactBytes(u"WindowState", 36);
        EXPECT_EQ(read.has_value(), size == 36) << size;
    }
}

} // namespace
} // namespace orvane::app
