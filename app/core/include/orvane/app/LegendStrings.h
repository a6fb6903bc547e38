#pragma once

// The numbers of the string-table texts that the legend lists and panes
// show or report (see loadString and DMUI_CError).

namespace orvane::app {

enum LegendString : int {
    kStringProjectExtension = 32817,
    kStringPersonExtension = 32818,
    kStringYesterday = 32836,
    kStringToday = 32837,
    kStringForwardMark = 32838,
    kStringReplyMark = 32839,
    kStringUnknown = 32862,
    kErrorCannotOpenFile = 32868,

    kErrorNotConnected = 32828,
    kErrorReadingFile = 32842,
    kErrorWritingFile = 32843,
    kErrorOpeningNoun = 32845,
    kErrorGettingFullText = 32846,
    kErrorFileNotFound = 57722,
    kErrorCannotOpenMessage = 57723,
    kErrorCannotOpenPerson = 57724,
    kErrorMailClientNotRunning = 57729,
};

} // namespace orvane::app
