#pragma once

#include "orvane/app/qt/CActiveWindowApp.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/MainFrame.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace orvane::app::testing {

// The application's frame for a test: made with the options the function
// gives, created, and kept in `frame` once created.
inline CActiveWindowApp::FrameFactory
createFrameWith(std::function<DMUI_CMessageLegendFrame::Options()> options,
                DMUI_CMessageLegendFrame*& frame) {
    return [options = std::move(options),
            &frame](CActiveWindowApp& owner) -> std::unique_ptr<MainFrame> {
        auto made = std::make_unique<DMUI_CMessageLegendFrame>(owner, options());
        if (!made->createFrame()) {
            return nullptr;
        }
        frame = made.get();
        return made;
    };
}

// The application's options for a test: its frame as createFrameWith makes
// it, its errors shown on `display`, its single-instance lock in
// `lockFolder`.
inline CActiveWindowApp::Options
appOptionsWith(std::function<DMUI_CMessageLegendFrame::Options()> frameOptions,
               DMUI_CMessageLegendFrame*& frame, ErrorDisplay& display,
               const std::filesystem::path& lockFolder) {
    CActiveWindowApp::Options options;
    options.createFrame = createFrameWith(std::move(frameOptions), frame);
    options.errorDisplay = &display;
    options.lockFolder = lockFolder;
    return options;
}

} // namespace orvane::app::testing
