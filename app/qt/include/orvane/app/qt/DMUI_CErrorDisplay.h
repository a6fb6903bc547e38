#pragma once

#include "orvane/app/DMUI_CErrorReporter.h"
#include "orvane/app/ErrorDisplay.h"

#include <functional>

class QWidget;

namespace orvane::app {

// Shows reported errors in the error dialog, over the window that `parent`
// answers at the time (the main window, or none).
class DMUI_CErrorDisplay : public ErrorDisplay {
public:
    explicit DMUI_CErrorDisplay(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}
    void showError(vestrel::BaseError* error) override;

private:
    std::function<QWidget*()> parent_;
};

} // namespace orvane::app
