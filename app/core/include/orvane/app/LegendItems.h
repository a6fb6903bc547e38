#pragma once

// A legend part's rows made ready for the lists on the thread that fetched
// the part: items of each list's kind with their nouns packed, so that the
// window thread only moves them in. Files are left to the window thread,
// whose icon cache their rows read.

#include "orvane/app/DMUI_CLegendListData.h"

#include <array>
#include <memory>
#include <orvane/model/LegendData.h>
#include <vector>

namespace orvane::app {

using LegendItemList = std::vector<std::unique_ptr<DMUI_CLegendListData>>;

struct LegendItems {
    // By legend index (kMessageLegend, kFileLegend, kPeopleLegend); a list
    // left empty is made by the window thread from the part's nouns.
    std::array<LegendItemList, 3> lists;
};

// The rows of the part's messages and people; nouns of another kind are
// left out, as the lists leave them out.
LegendItems makeLegendItems(const LegendData& data);

} // namespace orvane::app
