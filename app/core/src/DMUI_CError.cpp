#include "orvane/app/DMUI_CError.h"

#include "orvane/app/ProgramStrings.h"

#include <string>

namespace orvane::app {
namespace {

std::u16string errorId(int stringId) {
    std::u16string id = u"Error_";
    for (char c : std::to_string(stringId)) {
        id += static_cast<char16_t>(c);
    }
    return id;
}

} // namespace

DMUI_CError::DMUI_CError(int stringId, vestrel::BaseError* cause)
    : LocalizedError(u"com.vestrel.orvane.legend.windows", errorId(stringId)) {
    setDefaultText(loadString(stringId));
    if (cause != nullptr) {
        setPreviousError(cause);
    }
}

DMUI_CError::~DMUI_CError() = default;

std::u16string DMUI_CError::getRawMessage(std::u16string& solution) const {
    std::u16string message = LocalizedError::getRawMessage(solution);
    if (solution.empty()) {
        solution = defaultSolution_;
    }
    return message;
}

std::u16string DMUI_CError::getRawMessageWithSolution() const {
    std::u16string solution;
    std::u16string message = getRawMessage(solution);
    return solution.empty() ? message : message + u" " + solution;
}

} // namespace orvane::app
