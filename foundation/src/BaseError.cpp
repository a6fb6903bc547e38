#include "vestrel/BaseError.h"

#include "MarkerScanner.h"
#include "vestrel/BaseErrorReporter.h"

#include <algorithm>

namespace vestrel {

BaseError::BaseError(std::u16string package, std::u16string id)
    : ReferenceCount(1, 1), package_(std::move(package)), id_(std::move(id)),
      severity_(kSeverityError) {
    autorelease();
}

BaseError::BaseError() : ReferenceCount(1, 1), severity_(kSeverityNone) {
    autorelease();
}

BaseError::~BaseError() {
    if (previous_ != nullptr) {
        previous_->dropReference();
    }
}

std::u16string BaseError::getPackage() const {
    return package_;
}

void BaseError::setPackage(std::u16string package) {
    package_ = std::move(package);
}

std::u16string BaseError::getId() const {
    return id_;
}

void BaseError::setId(std::u16string id) {
    id_ = std::move(id);
}

Severity BaseError::getSeverity() const {
    return severity_;
}

void BaseError::setSeverity(Severity severity) {
    severity_ = severity;
}

std::u16string BaseError::getRawMessage(std::u16string& solution) const {
    solution.clear();
    return defaultText_;
}

std::u16string BaseError::getRawMessageWithSolution() const {
    return defaultText_;
}

void BaseError::setDefaultText(std::u16string text) {
    defaultText_ = std::move(text);
}

bool BaseError::isReported() const {
    return reported_;
}

void BaseError::setReported(bool reported) {
    reported_ = reported;
}

BaseError* BaseError::getSignificantError() {
    for (BaseError* error = this; error != nullptr; error = error->getPreviousError()) {
        if (error->getSeverity() != kSeverityImplement) {
            return error;
        }
    }
    return this;
}

BaseError* BaseError::getPreviousError() const {
    return previous_;
}

void BaseError::setPreviousError(BaseError* cause) {
    // A cause whose own chain leads back here would close a cycle: the
    // chain walks would never end and the errors would keep each other.
    for (const BaseError* link = cause; link != nullptr; link = link->getPreviousError()) {
        if (link == this) {
            return;
        }
    }
    if (cause != nullptr) {
        cause->addReference();
    }
    if (previous_ != nullptr) {
        previous_->dropReference();
    }
    previous_ = cause;
    if (cause == nullptr) {
        return;
    }
    displayable_ = cause->isDisplayable();
    secondary_ = cause->isSecondaryFlag();
}

std::u16string BaseError::getCode() const {
    return getPackage() + u":" + getId();
}

std::u16string BaseError::getMessage(std::u16string& solution) const {
    std::u16string message = getRawMessage(solution);
    substituteParameters(message);
    substituteParameters(solution);
    return message;
}

std::u16string BaseError::getMessageWithSolution() const {
    std::u16string message = getRawMessageWithSolution();
    substituteParameters(message);
    return message;
}

bool BaseError::report() {
    if (isReported()) {
        return true;
    }
    BaseErrorReporter* reporter = getErrorReporter();
    if (reporter == nullptr) {
        return false;
    }
    return reporter->report(this);
}

std::u16string BaseError::getCodeTrail() const {
    // Iterative, so a long chain cannot exhaust the stack.
    std::u16string trail = getCode();
    for (const BaseError* error = getPreviousError(); error != nullptr;
         error = error->getPreviousError()) {
        trail += u";" + error->getCode();
    }
    return trail;
}

bool BaseError::isDisplayable() const {
    return displayable_;
}

void BaseError::setDisplayable(bool displayable) {
    displayable_ = displayable;
}

bool BaseError::isSecondaryFlag() const {
    return secondary_;
}

void BaseError::setSecondaryFlag(bool secondary) {
    secondary_ = secondary;
}

void BaseError::addParameter(std::u16string_view name, std::u16string value) {
    parameters_.setString(name, std::move(value));
}

bool BaseError::hasParameters(const std::vector<std::u16string>& names) const {
    return std::all_of(names.begin(), names.end(),
                       [this](const std::u16string& name) { return parameters_.contains(name); });
}

void BaseError::setParameters(const ValueList& parameters) {
    parameters_ = parameters;
}

void BaseError::substituteParameters(std::u16string& text) const {
    struct Filler {
        const ValueList& parameters;
        std::u16string out;
        void plain(std::u16string_view piece) { out += piece; }
        void caret() { out += u'^'; }
        void marker(std::u16string_view name) {
            const int index = parameters.indexOf(name);
            out += index < 0 ? std::u16string(name) : parameters.itemAt(index).valueText();
        }
    } filler{parameters_, {}};
    scanMarkers(text, filler);
    text = std::move(filler.out);
}

} // namespace vestrel
