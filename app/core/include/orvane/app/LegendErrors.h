#pragma once

// The errors the legend panes and lists report: the main program's window
// errors, named by the number of their text in the string table (package
// "com.vestrel.orvane.legend.windows", id "Error_" and the number).

#include "vestrel/BaseError.h"

namespace orvane::app {

enum LegendErrorText : int {
    kErrorNotConnected = 32828,
    kErrorOpeningNoun = 32845,
    kErrorGettingFullText = 32846,
    kErrorFileNotFound = 57722,
    kErrorCannotOpenMessage = 57723,
    kErrorCannotOpenPerson = 57724,
    kErrorMailClientNotRunning = 57729,
};

// A new error (in the thread's release pool) with the text's number and an
// optional cause.
vestrel::BaseError* makeLegendError(int textId, vestrel::BaseError* cause = nullptr);

} // namespace orvane::app
