#pragma once

#include <string>
#include <vestrel/BaseError.h>

namespace orvane::app {

enum class ErrorIcon { information, warning, error };

// What the error dialog shows for one error.
struct ErrorDialogText {
    std::u16string message;  // the error's text, parameters filled in
    std::u16string solution; // its solution, else its root cause's text; possibly empty
    std::u16string details;  // the cause chain (buildErrorDetails)
    std::u16string caption;  // the severity word
    ErrorIcon icon = ErrorIcon::error;
};

// The error's texts; an error without a solution shows the text (with its
// solution) of its innermost cause that has one, so the reason is never only
// under Details.
ErrorDialogText errorDialogText(const vestrel::BaseError& error);

// The text with solution of the error, then "; " and that of its cause, and
// so on to the innermost cause.
std::u16string buildErrorDetails(const vestrel::BaseError& error);

// The severity word's string number and icon: Information, Warning, Fatal
// error, and Error for every other severity.
int errorCaptionStringId(vestrel::Severity severity);
ErrorIcon errorIcon(vestrel::Severity severity);

} // namespace orvane::app
