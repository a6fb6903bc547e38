#include "orvane/app/ErrorDialogText.h"

#include "orvane/app/ProgramStrings.h"

namespace orvane::app {

namespace {

// The innermost cause that has a text: the outer errors of a chain say what
// failed, the innermost one says why.
const vestrel::BaseError* rootCauseWithText(const vestrel::BaseError& error) {
    const vestrel::BaseError* found = nullptr;
    for (const vestrel::BaseError* cause = error.getPreviousError(); cause != nullptr;
         cause = cause->getPreviousError()) {
        std::u16string unused;
        if (!cause->getMessage(unused).empty()) {
            found = cause;
        }
    }
    return found;
}

} // namespace

ErrorDialogText errorDialogText(const vestrel::BaseError& error) {
    ErrorDialogText text;
    text.message = error.getMessage(text.solution);
    // An error without a solution of its own would leave the user only
    // "could not open", with the reason hidden under Details; its root
    // cause's text tells why, and usually what to do.
    if (text.solution.empty()) {
        if (const vestrel::BaseError* cause = rootCauseWithText(error)) {
            text.solution = cause->getMessageWithSolution();
        }
    }
    text.details = buildErrorDetails(error);
    text.caption = loadString(errorCaptionStringId(error.getSeverity()));
    text.icon = errorIcon(error.getSeverity());
    return text;
}

std::u16string buildErrorDetails(const vestrel::BaseError& error) {
    // A loop rather than recursion, so a long chain cannot exhaust the stack.
    std::u16string details = error.getMessageWithSolution();
    for (const vestrel::BaseError* cause = error.getPreviousError(); cause != nullptr;
         cause = cause->getPreviousError()) {
        details += u"; " + cause->getMessageWithSolution();
    }
    return details;
}

int errorCaptionStringId(vestrel::Severity severity) {
    switch (severity) {
    case vestrel::kSeverityInform:
        return 57682;
    case vestrel::kSeverityWarn:
        return 57683;
    case vestrel::kSeverityFatal:
        return 57681;
    default:
        return 57684;
    }
}

ErrorIcon errorIcon(vestrel::Severity severity) {
    switch (severity) {
    case vestrel::kSeverityInform:
        return ErrorIcon::information;
    case vestrel::kSeverityWarn:
        return ErrorIcon::warning;
    default:
        return ErrorIcon::error;
    }
}

} // namespace orvane::app
