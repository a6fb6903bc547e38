#pragma once

#include "orvane/app/DMUI_CErrorReporter.h"
#include "orvane/app/ErrorDisplay.h"

#include <string>
#include <vector>
#include <vestrel/BaseError.h>

namespace orvane::app::testing {

// Where a test's program shows its errors: their ids are kept, in turn.
struct RecordingDisplay : ErrorDisplay {
    void showError(vestrel::BaseError* error) override { shown.push_back(error->getId()); }
    std::vector<std::u16string> shown;
};

} // namespace orvane::app::testing
