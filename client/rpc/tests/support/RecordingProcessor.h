#pragma once

#include "orvane/model/LegendDataProcessor.h"
#include "vestrel/Ref.h"

#include <array>
#include <string>
#include <vector>

namespace orvane::testing {

// Writes each callback as one line: "first active=<url> m=<n> f=<n> p=<n>
// more=<text>", "more ...", "finish", "done <error id>". It can stop the
// fetch at the n-th part or fail it.
class RecordingProcessor : public LegendDataProcessor {
public:
    vestrel::BaseError* processLegendData(bool& stop, LegendData& data) override;
    vestrel::BaseError* processMoreLegendData(bool& stop, LegendData& data) override;
    vestrel::BaseError* finishLegendData() override;
    void legendDataDone(vestrel::BaseError* error) override;

    // Parts counted from 1; 0 never stops.
    int stopAtPart = 0;
    std::vector<std::string> calls;
    // The active noun of the first part, kept.
    vestrel::Ref<BaseNoun> firstActive;
    // The nouns of the first part, kept, by legend index.
    std::array<std::vector<vestrel::Ref<BaseNoun>>, 3> firstNouns;
    // The levels of the first part, by legend index.
    std::vector<float> firstLevels;

private:
    std::string describe(const LegendData& data) const;
    int parts_ = 0;
};

} // namespace orvane::testing
