#include "RecordingObserver.h"

#include "orvane/watcher/EventRecords.h"

namespace orvane::watcher::testing {

int RecordingObserver::defaultTexts(EventHookCode code) {
    switch (code) {
    case EventHookCode::dialogName:
    case EventHookCode::shellOpen:
        return valueIsText;
    case EventHookCode::desktopItemSelected:
    case EventHookCode::itemDeleted:
    case EventHookCode::itemRestored:
    case EventHookCode::documentNamed:
    case EventHookCode::fileActive:
    case EventHookCode::fileWritten:
        return dataIsText;
    case EventHookCode::shortcutCreated:
    case EventHookCode::itemRenamed:
    case EventHookCode::itemMoved:
    case EventHookCode::personActive:
        return dataIsText | valueIsText;
    default:
        return none;
    }
}

void RecordingObserver::onEvent(const EventHookMsg* message) {
    SeenEvent event{message->code, message->data, message->value, {}, {}};
    const int texts = textsOf(message->code);
    if ((texts & dataIsText) != 0 && message->data != 0) {
        event.dataText = message->dataText();
    }
    if ((texts & valueIsText) != 0 && message->value != 0) {
        event.valueText = message->valueText();
    }
    // A message is told by its entry identifier.
    if (message->code == EventHookCode::messageActive && message->data != 0) {
        if (const auto* item = message->dataAs<MessageTexts>(); item->entryId != nullptr) {
            event.dataText = std::u16string(item->entryId);
        }
    }
    seen.push_back(std::move(event));
    if (also) {
        also(*message);
    }
}

std::vector<EventHookCode> RecordingObserver::codes() const {
    std::vector<EventHookCode> codes;
    for (const auto& event : seen) {
        codes.push_back(event.code);
    }
    return codes;
}

} // namespace orvane::watcher::testing
