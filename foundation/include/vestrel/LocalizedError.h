#pragma once

#include "vestrel/BaseError.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace vestrel {

struct ErrorDefinition;

// An error whose texts come from the error-text registry by package and id,
// falling back to the default text when no definition is found.
class LocalizedError : public BaseError {
public:
    LocalizedError(std::u16string package, std::u16string id);
    LocalizedError();

    // The with-parameters text when the definition expects parameters and
    // the error has them all, else the no-parameters text; the solution is
    // the definition's.
    std::u16string getRawMessage(std::u16string& solution) const override;
    // The with-parameters text when the error has every expected parameter
    // (also when none are expected), else the no-parameters text, then a
    // blank and the solution when there is one.
    std::u16string getRawMessageWithSolution() const override;

private:
    // The chosen text, else the other one, else the default text, so that
    // an entry with one text missing never shows an empty message.
    std::u16string pickText(const ErrorDefinition& definition, bool withParameters) const;
};

// One parameter of a new error: its name and its text.
struct ErrorParameter {
    std::u16string_view name;
    std::u16string value;
};

// A new error of the package and id with its default text, severity and
// parameters (in order). Every error factory of the system builds on it.
LocalizedError* makeLocalizedError(std::u16string_view package, std::u16string_view id,
                                   std::u16string_view defaultText, Severity severity,
                                   std::initializer_list<ErrorParameter> parameters = {});

// "This feature has not been implemeneted yet.", severity Error.
LocalizedError* makeNotImplementedError();
// "The function ^name^ has not been implemeneted yet.", severity Implement.
LocalizedError* makeFunctionNotImplementedError(std::u16string_view functionName);
// "The value of ^param^ must be non-NULL in ^function^.", severity Implement.
LocalizedError* makeNullParameterError(std::u16string_view parameterName,
                                       std::u16string_view functionName);

} // namespace vestrel
