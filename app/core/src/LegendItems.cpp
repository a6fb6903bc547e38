#include "orvane/app/LegendItems.h"

#include "orvane/app/DMUI_CMessageData.h"
#include "orvane/app/DMUI_CPeopleData.h"

namespace orvane::app {

namespace {

template <class Item> LegendItemList itemsOf(const LegendNounList& list) {
    LegendItemList items;
    items.reserve(list.nouns().size());
    for (BaseNoun* noun : list.nouns()) {
        if (noun != nullptr && Item::shows(*noun)) {
            items.push_back(std::make_unique<Item>(noun));
            items.back()->packNoun();
        }
    }
    return items;
}

} // namespace

LegendItems makeLegendItems(const LegendData& data) {
    LegendItems items;
    items.lists[kMessageLegend] = itemsOf<DMUI_CMessageData>(data.lists[kMessageLegend]);
    items.lists[kPeopleLegend] = itemsOf<DMUI_CPeopleData>(data.lists[kPeopleLegend]);
    return items;
}

} // namespace orvane::app
