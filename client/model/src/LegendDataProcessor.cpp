#include "orvane/model/LegendDataProcessor.h"

namespace orvane {

vestrel::BaseError* LegendDataProcessor::processLegendData(bool& stop, LegendData& /*data*/) {
    stop = false;
    return nullptr;
}

vestrel::BaseError* LegendDataProcessor::processMoreLegendData(bool& stop, LegendData& /*data*/) {
    stop = false;
    return nullptr;
}

} // namespace orvane
