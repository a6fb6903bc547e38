#pragma once

#include "orvane/app/DMUI_CErrorReporter.h"
#include "orvane/app/ErrorDisplay.h"

#include <functional>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/Ref.h>

namespace orvane::app::testing {

// Where a test's program shows its errors: their ids are kept, in turn.
struct RecordingDisplay : ErrorDisplay {
    void showError(vestrel::BaseError* error) override {
        shown.push_back(error->getId());
        last = vestrel::Ref<vestrel::BaseError>::retain(error);
        if (whileShown) {
            whileShown();
        }
    }
    // Runs while the error is shown, as a modal dialog's loop would.
    std::function<void()> whileShown;
    std::vector<std::u16string> shown;
    // The last error shown, for a picture of its dialog.
    vestrel::Ref<vestrel::BaseError> last;
};

} // namespace orvane::app::testing
