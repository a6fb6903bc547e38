#pragma once

// An observer that writes down every event it gets, texts copied while the
// event is delivered.

#include "orvane/watcher/EventHookCode.h"
#include "orvane/watcher/EventHookMsg.h"
#include "orvane/watcher/EventHookObserver.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::watcher::testing {

struct SeenEvent {
    EventHookCode code;
    std::uintptr_t data;
    std::uintptr_t value;
    std::optional<std::u16string> dataText;
    std::optional<std::u16string> valueText;
};

class RecordingObserver : public EventHookObserver {
public:
    // texts: which words hold texts that are copied (the others are kept as numbers).
    enum Texts { none = 0, dataIsText = 1, valueIsText = 2 };

    // Codes whose words hold texts; by default the file and name events.
    std::function<int(EventHookCode)> textsOf = defaultTexts;
    std::function<void(const EventHookMsg&)> also;

    void onEvent(const EventHookMsg* message) override;

    std::vector<EventHookCode> codes() const;

    std::vector<SeenEvent> seen;

    static int defaultTexts(EventHookCode code);
};

} // namespace orvane::watcher::testing
