#pragma once

// Stand-ins for what the application object is given: a frame that is just
// a window, and a document template that records what it is asked to do.

#include "orvane/app/DMUI_CDocManager.h"
#include "orvane/app/DocumentTemplate.h"
#include "orvane/app/qt/CActiveWindowApp.h"
#include "orvane/app/qt/MainFrame.h"

#include <QWidget>
#include <string>
#include <vector>

namespace orvane::app::testing {

struct FrameWindow : MainFrame {
    QWidget* window() override { return &widget; }
    QWidget widget;
};

struct RecordingTemplate : DocumentTemplate {
    explicit RecordingTemplate(std::u16string ext = u"ovn") : ext_(std::move(ext)) {}
    std::u16string extension() const override { return ext_; }
    bool newDocument() override {
        ++renewed;
        return true;
    }
    bool openDocument(const std::u16string& path) override {
        opened.push_back(path);
        return true;
    }
    std::u16string ext_;
    int renewed = 0;
    std::vector<std::u16string> opened;
};

} // namespace orvane::app::testing
