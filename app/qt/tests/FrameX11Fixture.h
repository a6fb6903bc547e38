#pragma once

// The frame on a private X display with openbox, started as the program
// starts it, and what the X server shows of its windows.

#include "ClosedPort.h"
#include "FrameFactory.h"
#include "RecordingDisplay.h"
#include "RegistryScope.h"
#include "Screenshot.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/DMUI_CSignalBar.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"
#include "orvane/app/qt/DMUI_CStatusBar.h"
#include "orvane/app/qt/X11Window.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <orvane/app/ErrorDisplay.h>
#include <orvane/rpc/ServerAddress.h>
#include <string>
#include <vector>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>
#include <xcb/xcb.h>

namespace orvane::app::testing {

class FrameX11Test : public ::testing::Test {
protected:
    // The program's first start; with auto-hide the bar docks at the right
    // edge, without it the frame floats with its status window.
    void start(bool autoHide) {
        KVRX_CRegistry settings;
        ASSERT_TRUE(settings.open(u"Orvane\\Settings", u"Vestrel"));
        ASSERT_TRUE(settings.writeDword(u"AdvancedUI", autoHide ? 1 : 0));
        app = std::make_unique<CActiveWindowApp>(appOptionsWith(
            [] {
                DMUI_CMessageLegendFrame::Options frameOptions;
                frameOptions.serverUrl = localServerUrl(closedPort());
                frameOptions.helperHooks.helperWindowExists = [] { return true; };
                frameOptions.pause = [](std::chrono::milliseconds) {};
                // These tests move the frame's windows, with no server to
                // reach: no later try may open the waiting dialog meanwhile.
                frameOptions.reconnectPause = std::chrono::hours(24);
                return frameOptions;
            },
            frame, display, runtime.path()));
        ASSERT_TRUE(app->initInstance({}));
        ASSERT_NE(frame, nullptr);
        DMUI_CSplashScreen::hideSplashScreen();
    }
    // The user closes the frame and the program ends, leaving its places
    // and settings for the next start.
    void stop() {
        frame->close();
        app->exitInstance();
        app.reset();
        frame = nullptr;
    }
    void TearDown() override {
        if (app) {
            app->exitInstance();
        }
    }

    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    vestrel::testing::ScopedVariable portVariable{"ORVANE_STANDIN_PORT", nullptr};
    RegistryScope registry;
    vestrel::ReleasePool pool;
    RecordingDisplay display;
    std::unique_ptr<CActiveWindowApp> app;
    DMUI_CMessageLegendFrame* frame = nullptr;
};

// The screen's pixels where the window is, against the window's own.
inline int pixelsShownOf(QWidget& window, const QImage& screen) {
    const QImage own = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = window.geometry().topLeft();
    int same = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            const bool inShape = window.mask().isEmpty() || window.mask().contains(QPoint(x, y));
            if (screen.rect().contains(p) && inShape && screen.pixel(p) == own.pixel(x, y)) {
                ++same;
            }
        }
    }
    return same;
}

// How many of the window's pixels lie on the screen, inside its shape.
inline int pixelsOnScreenOf(QWidget& window, const QRect& screen) {
    const QRect on = window.geometry().intersected(screen).translated(-window.geometry().topLeft());
    if (window.mask().isEmpty()) {
        return on.width() * on.height();
    }
    int inShape = 0;
    for (const QRect& r : (window.mask() & QRegion(on))) {
        inShape += r.width() * r.height();
    }
    return inShape;
}

// Whether the X server shows the window now.
inline bool mappedOnDisplay(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow* native = window.windowHandle();
    if (x11 == nullptr || native == nullptr) {
        return false;
    }
    xcb_connection_t* c = x11->connection();
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(native->winId())), nullptr);
    const bool mapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return mapped;
}

// The window stands across the screen's right edge, where the program has
// it and the X server shows it.
inline bool acrossTheRightEdge(QWidget& window) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect at = window.geometry();
    return window.isVisible() && mappedOnDisplay(window) && at.left() < screen.right() &&
           at.right() >= screen.right() && x11ClientTopLeft(window) == at.topLeft();
}

// How many of the screen's pixels differ from the bare desktop outside the
// given places: what else is seen on it.
inline int pixelsChangedOutside(const QImage& bare, const QImage& shot, const QRegion& places) {
    int changed = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!places.contains(QPoint(x, y)) && shot.pixel(x, y) != bare.pixel(x, y)) {
                ++changed;
            }
        }
    }
    return changed;
}

// The whole screen as the X server shows it now.
inline QImage screenNow() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

inline xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

inline xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The 32-bit values of a property of the window's X window (atoms,
// cardinals), as the window manager or the program left them.
inline std::vector<std::uint32_t> windowValues(QWidget& window, const char* property,
                                               xcb_atom_t type) {
    xcb_connection_t* c = x11Connection();
    const QWindow* native = window.windowHandle();
    std::vector<std::uint32_t> values;
    if (c == nullptr || native == nullptr) {
        return values;
    }
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(native->winId()),
                                                atomNamed(c, property), type, 0, 64),
                               nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Whether the window's atom list (its _NET_WM_STATE, the actions the window
// manager allows on it) names the atom.
inline bool listsAtom(QWidget& window, const char* property, const char* name) {
    const std::vector<std::uint32_t> atoms = windowValues(window, property, XCB_ATOM_ATOM);
    return std::find(atoms.begin(), atoms.end(), atomNamed(x11Connection(), name)) != atoms.end();
}

// The window manager keeps the window on every desktop.
inline bool onEveryDesktop(QWidget& window) {
    return windowValues(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL) ==
           std::vector<std::uint32_t>{0xFFFFFFFF};
}

// The rectangle the window takes on the screen with what the window manager
// put around it (its frame window, a child of the root), once the window is
// shown there inside such a frame.
inline std::optional<QRect> placedOnDisplay(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow* native = window.windowHandle();
    if (x11 == nullptr || native == nullptr || !mappedOnDisplay(window)) {
        return std::nullopt;
    }
    xcb_connection_t* c = x11->connection();
    auto top = static_cast<xcb_window_t>(native->winId());
    for (bool framed = false;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        const bool atRoot = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (atRoot) {
            if (!framed) {
                return std::nullopt; // not yet taken in by the window manager
            }
            break;
        }
        top = parent;
        framed = true;
    }
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
    if (g == nullptr) {
        return std::nullopt;
    }
    const int border = 2 * g->border_width;
    const QRect placed(g->x, g->y, g->width + border, g->height + border);
    std::free(g);
    return placed;
}

} // namespace orvane::app::testing
