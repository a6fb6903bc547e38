#pragma once

#include "orvane/app/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::app {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// What taking over edited settings puts into effect; the frame, its
// application bar and the status window provide it.
class SettingsEffects {
public:
    virtual ~SettingsEffects() = default;
    virtual void applyAlwaysOnTop() = 0;
    virtual void applyAdvancedUI() = 0;
    virtual void applyStatusTransparency() = 0;
    // The application's standard message box with an OK button.
    virtual void showMessage(const std::u16string& text) = 0;
};

// The user's settings, kept under "Orvane\Settings" of company "Vestrel".
// Only the window thread uses them.
class DMUI_CSettings {
public:
    static constexpr int kMinTransparency = 20;
    static constexpr int kMaxTransparency = 100;

    // The values before loading, for a primary screen of the given size.
    explicit DMUI_CSettings(ScreenSize screen);
    DMUI_CSettings(const DMUI_CSettings&) = default;
    DMUI_CSettings& operator=(const DMUI_CSettings&) = default;

    // The process's settings, built on first use for the screen that
    // setScreenSource names. destroyInstance saves them (if they were
    // loaded) and drops them; the program calls it when it ends.
    static DMUI_CSettings& getInstance();
    static void destroyInstance();
    static void setScreenSource(std::function<ScreenSize()> source);
    // Every screen of the desktop, in desktop coordinates; unset: the
    // primary screen of setScreenSource alone.
    static void setScreensSource(std::function<std::vector<Rect>()> source);

    // Reads the five values; a saved position is taken when it lies on a
    // screen, at least 20 pixels from its right edge and 50 from its
    // bottom, so that the status window can be taken by its title bar; the
    // transparency is kept within 20..100. Marks the settings loaded even
    // when the key cannot be opened.
    void load();
    // Writes the five values; false when not loaded or any write failed.
    bool save() const;
    // Takes over what differs in the edited copy (not the position), puts
    // it into effect and saves; false when nothing differed.
    bool apply(const DMUI_CSettings& changed, SettingsEffects& effects);

    int alwaysOnTop = 0;
    int advancedUI = 0;
    int statusTransparency = 60;
    int statusBarX = 0;
    int statusBarY = 0;
    bool loaded = false;

private:
    static std::function<ScreenSize()>& screenSource();
    static std::function<std::vector<Rect>()>& screensSource();
    static std::vector<Rect> screens();
    static std::unique_ptr<DMUI_CSettings>& instance();
};

} // namespace orvane::app
