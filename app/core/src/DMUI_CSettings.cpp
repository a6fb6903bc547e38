#include "orvane/app/DMUI_CSettings.h"

#include "orvane/app/KVRX_CRegistry.h"

#include <algorithm>
#include <vector>

namespace orvane::app {
namespace {

constexpr char16_t kCompany[] = u"Vestrel";
constexpr char16_t kSettingsKey[] = u"Orvane\\Settings";
// Of a status window whose corner lies this far from a screen's right and
// bottom edges, enough stays on that screen to take it by its title bar.
constexpr int kRightReach = 20;
constexpr int kBottomReach = 50;

bool onSomeScreen(int x, int y, const std::vector<Rect>& screens) {
    return std::any_of(screens.begin(), screens.end(), [x, y](const Rect& screen) {
        return x >= screen.left && x < screen.right - kRightReach && y >= screen.top &&
               y < screen.bottom - kBottomReach;
    });
}

} // namespace

DMUI_CSettings::DMUI_CSettings(ScreenSize screen)
    : statusBarX(screen.width - 60), statusBarY(screen.height / 8) {}

std::function<ScreenSize()>& DMUI_CSettings::screenSource() {
    static std::function<ScreenSize()> source;
    return source;
}

std::unique_ptr<DMUI_CSettings>& DMUI_CSettings::instance() {
    static std::unique_ptr<DMUI_CSettings> settings;
    return settings;
}

void DMUI_CSettings::setScreenSource(std::function<ScreenSize()> source) {
    screenSource() = std::move(source);
}

std::function<std::vector<Rect>()>& DMUI_CSettings::screensSource() {
    static std::function<std::vector<Rect>()> source;
    return source;
}

void DMUI_CSettings::setScreensSource(std::function<std::vector<Rect>()> source) {
    screensSource() = std::move(source);
}

std::vector<Rect> DMUI_CSettings::screens() {
    if (const auto& source = screensSource()) {
        return source();
    }
    const auto& source = screenSource();
    const ScreenSize primary = source ? source() : ScreenSize{};
    return {Rect{0, 0, primary.width, primary.height}};
}

DMUI_CSettings& DMUI_CSettings::getInstance() {
    auto& settings = instance();
    if (!settings) {
        const auto& source = screenSource();
        settings = std::make_unique<DMUI_CSettings>(source ? source() : ScreenSize{});
    }
    return *settings;
}

void DMUI_CSettings::destroyInstance() {
    if (auto& settings = instance()) {
        settings->save();
        settings.reset();
    }
}

void DMUI_CSettings::load() {
    KVRX_CRegistry registry;
    if (registry.open(kSettingsKey, kCompany)) {
        alwaysOnTop = registry.readDword(u"AlwaysOnTop", 1);
        advancedUI = registry.readDword(u"AdvancedUI", 0);
        const int x = registry.readDword(u"StatusBarX", statusBarX);
        const int y = registry.readDword(u"StatusBarY", statusBarY);
        // What the program stored itself (the status window kept clear of
        // the frame's title bar, say) is taken back; only a place left off
        // every screen, by a screen since removed or made smaller, is not.
        if (onSomeScreen(x, y, screens())) {
            statusBarX = x;
            statusBarY = y;
        }
        // 0 would make the status window invisible and more than 100 would
        // overflow its alpha.
        statusTransparency =
            std::clamp(registry.readDword(u"StatusTransparency", statusTransparency),
                       kMinTransparency, kMaxTransparency);
    }
    loaded = true;
}

bool DMUI_CSettings::save() const {
    if (!loaded) {
        return false;
    }
    KVRX_CRegistry registry;
    if (!registry.open(kSettingsKey, kCompany)) {
        return false;
    }
    bool written = registry.writeDword(u"AlwaysOnTop", alwaysOnTop);
    written = registry.writeDword(u"AdvancedUI", advancedUI) && written;
    written = registry.writeDword(u"StatusBarX", statusBarX) && written;
    written = registry.writeDword(u"StatusBarY", statusBarY) && written;
    written = registry.writeDword(u"StatusTransparency", statusTransparency) && written;
    return written;
}

bool DMUI_CSettings::apply(const DMUI_CSettings& changed, SettingsEffects& effects) {
    bool differed = false;
    if (changed.alwaysOnTop != alwaysOnTop) {
        alwaysOnTop = changed.alwaysOnTop;
        effects.applyAlwaysOnTop();
        differed = true;
    }
    if (changed.advancedUI != advancedUI) {
        advancedUI = changed.advancedUI;
        effects.applyAdvancedUI();
        differed = true;
    }
    if (changed.statusTransparency != statusTransparency) {
        statusTransparency = changed.statusTransparency;
        effects.applyStatusTransparency();
        differed = true;
    }
    if (!differed) {
        return false;
    }
    if (!save()) {
        effects.showMessage(u"Error: writing settings to the Registry failed.");
    }
    return true;
}

} // namespace orvane::app
