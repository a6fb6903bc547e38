#include "orvane/app/qt/DMUI_CErrorDisplay.h"

#include "orvane/app/qt/DMUI_CErrorDlg.h"

namespace orvane::app {

void DMUI_CErrorDisplay::showError(vestrel::BaseError* error) {
    DMUI_CErrorDlg dialog(parent_ ? parent_() : nullptr);
    dialog.setError(error);
}

} // namespace orvane::app
