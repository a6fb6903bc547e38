#include "RecordingProcessor.h"

#include "vestrel/TextEncoding.h"

namespace orvane::testing {

std::string RecordingProcessor::describe(const LegendData& data) const {
    const BaseNoun* active = data.getActiveNoun();
    std::string text = " active=" + (active ? vestrel::toNarrow(active->getURL(), 0) : "-");
    const char* names[] = {" m=", " f=", " p="};
    for (int i = 0; i < 3; ++i) {
        text += names[i] + std::to_string(data.lists[i].nouns().size());
    }
    return text + " more=" + vestrel::toNarrow(data.continuation, 0);
}

vestrel::BaseError* RecordingProcessor::processLegendData(bool& stop, LegendData& data) {
    calls.push_back("first" + describe(data));
    firstActive = vestrel::Ref<BaseNoun>::retain(data.getActiveNoun());
    firstLevels.clear();
    for (std::size_t i = 0; i < firstNouns.size(); ++i) {
        firstNouns[i].clear();
        for (BaseNoun* noun : data.lists[i].nouns()) {
            firstNouns[i].push_back(vestrel::Ref<BaseNoun>::retain(noun));
        }
        firstLevels.push_back(data.lists[i].level);
    }
    stop = ++parts_ == stopAtPart;
    return nullptr;
}

vestrel::BaseError* RecordingProcessor::processMoreLegendData(bool& stop, LegendData& data) {
    calls.push_back("more" + describe(data));
    stop = ++parts_ == stopAtPart;
    return nullptr;
}

vestrel::BaseError* RecordingProcessor::finishLegendData() {
    calls.emplace_back("finish");
    return nullptr;
}

void RecordingProcessor::legendDataDone(vestrel::BaseError* error) {
    calls.push_back("done " + (error ? vestrel::toNarrow(error->getId(), 0) : std::string("-")));
}

} // namespace orvane::testing
