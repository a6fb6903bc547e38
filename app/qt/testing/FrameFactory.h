#pragma once

#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/MainFrame.h"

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

} // namespace orvane::app::testing
