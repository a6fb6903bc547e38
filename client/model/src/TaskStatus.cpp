#include "orvane/model/TaskStatus.h"

#include "vestrel/LocalizedError.h"

namespace orvane {

std::u16string TaskStatus::textOf(std::u16string_view key) const {
    return findConst(key).getString();
}

std::int64_t TaskStatus::countOf(std::u16string_view key) const {
    const vestrel::PropertyValue& value = findConst(key);
    return value.getKind() == vestrel::PropertyValue::kInt64 ? value.getInt64() : -1;
}

bool TaskStatus::isCancelable() const {
    const vestrel::PropertyValue& value = findConst(u"Cancelable");
    return value.getKind() == vestrel::PropertyValue::kBool && value.getBool();
}

vestrel::BaseError* TaskStatus::getError() const {
    const vestrel::PropertyValue& severityValue = findConst(u"ErrorSeverity");
    vestrel::Severity severity = vestrel::kSeverityImplement;
    if (severityValue.getKind() == vestrel::PropertyValue::kInt64 &&
        severityValue.getInt64() >= vestrel::kSeverityNone &&
        severityValue.getInt64() <= vestrel::kSeverityImplement) {
        severity = static_cast<vestrel::Severity>(severityValue.getInt64());
    }
    auto* error = new vestrel::LocalizedError(textOf(u"ErrorPackage"), textOf(u"ErrorId"));
    error->setDefaultText(textOf(u"ErrorMessage"));
    error->setSeverity(severity);
    return error;
}

const TaskStatus& TaskStatusList::at(int index) const {
    static const TaskStatus empty;
    if (index < 0 || index >= count()) {
        return empty;
    }
    return statuses_[static_cast<std::size_t>(index)];
}

} // namespace orvane
