#include "vestrel/LocalizedError.h"

#include "vestrel/ErrorDefinition.h"
#include "vestrel/ErrorLoaderRegistry.h"

namespace vestrel {

namespace {

bool lookupDefinition(const BaseError& error, ErrorDefinition& definition) {
    return ErrorLoaderRegistry::instance()->lookup(error.getPackage(), error.getId(), definition);
}

LocalizedError* makeError(std::u16string_view id, std::u16string_view text, Severity severity) {
    return makeLocalizedError(u"com.vestrel", id, text, severity);
}

} // namespace

LocalizedError* makeLocalizedError(std::u16string_view package, std::u16string_view id,
                                   std::u16string_view defaultText, Severity severity,
                                   std::initializer_list<ErrorParameter> parameters) {
    auto* error = new LocalizedError(std::u16string(package), std::u16string(id));
    for (const ErrorParameter& parameter : parameters) {
        error->addParameter(parameter.name, parameter.value);
    }
    error->setDefaultText(std::u16string(defaultText));
    error->setSeverity(severity);
    return error;
}

LocalizedError::LocalizedError(std::u16string package, std::u16string id)
    : BaseError(std::move(package), std::move(id)) {}

LocalizedError::LocalizedError() = default;

std::u16string LocalizedError::pickText(const ErrorDefinition& definition,
                                        bool withParameters) const {
    const auto& chosen =
        withParameters ? definition.withParametersText : definition.noParametersText;
    const auto& other =
        withParameters ? definition.noParametersText : definition.withParametersText;
    if (!chosen.empty()) {
        return chosen;
    }
    return other.empty() ? getDefaultText() : other;
}

std::u16string LocalizedError::getRawMessage(std::u16string& solution) const {
    ErrorDefinition definition;
    if (!lookupDefinition(*this, definition)) {
        return BaseError::getRawMessage(solution);
    }
    const bool withParameters =
        !definition.expectedParameters.empty() && hasParameters(definition.expectedParameters);
    solution = definition.solutionText;
    return pickText(definition, withParameters);
}

std::u16string LocalizedError::getRawMessageWithSolution() const {
    ErrorDefinition definition;
    if (!lookupDefinition(*this, definition)) {
        return BaseError::getRawMessageWithSolution();
    }
    std::u16string message = pickText(definition, hasParameters(definition.expectedParameters));
    if (!definition.solutionText.empty()) {
        message += u" " + definition.solutionText;
    }
    return message;
}

LocalizedError* makeNotImplementedError() {
    return makeError(u"notImplemented", u"This feature has not been implemeneted yet.",
                     kSeverityError);
}

LocalizedError* makeFunctionNotImplementedError(std::u16string_view functionName) {
    auto* error =
        makeError(u"notImplemented", u"The function ^name^ has not been implemeneted yet.",
                  kSeverityImplement);
    error->addParameter(u"name", std::u16string(functionName));
    return error;
}

LocalizedError* makeNullParameterError(std::u16string_view parameterName,
                                       std::u16string_view functionName) {
    auto* error =
        makeError(u"nullParameter", u"The value of ^param^ must be non-NULL in ^function^.",
                  kSeverityImplement);
    error->addParameter(u"param", std::u16string(parameterName));
    error->addParameter(u"function", std::u16string(functionName));
    return error;
}

} // namespace vestrel
