#pragma once

#include "orvane/model/LegendData.h"
#include "vestrel/BaseError.h"

namespace orvane {

// Receives a legend fetch, all on the fetching thread: the first part, each
// further part, the end, or, once, the error that ended the fetch. Setting
// stop ends the fetch at once with no further call. The data belongs to the
// caller and lives only for the call. The bodies here accept everything.
class LegendDataProcessor {
public:
    virtual ~LegendDataProcessor() = default;

    virtual vestrel::BaseError* processLegendData(bool& stop, LegendData& data);
    virtual vestrel::BaseError* processMoreLegendData(bool& stop, LegendData& data);
    virtual vestrel::BaseError* finishLegendData() { return nullptr; }
    virtual void legendDataDone(vestrel::BaseError* /*error*/) {}
    // Whether further parts may hold nouns packed (LegendNounList::packed)
    // where they came in the plain form that packs straight from the text.
    virtual bool takesPackedNouns() const { return false; }
};

} // namespace orvane
