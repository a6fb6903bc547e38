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

// Rows of the nouns the list holds packed: each read from a noun made of
// only the members its row reads, then holding the whole packed noun.
template <class Item> void addPackedItems(const LegendNounList& list, LegendItemList& items) {
    if (!list.packed) {
        return;
    }
    items.reserve(items.size() + list.packed->size());
    for (const PackedNoun& packed : *list.packed) {
        BaseNoun* noun = nullptr;
        if (packed.unpackOnly(Item::kRowMembers, noun) == nullptr && noun != nullptr &&
            Item::shows(*noun)) {
            items.push_back(std::make_unique<Item>(noun));
            items.back()->holdPacked(packed);
        }
    }
}

} // namespace

LegendItems makeLegendItems(const LegendData& data) {
    LegendItems items;
    items.lists[kMessageLegend] = itemsOf<DMUI_CMessageData>(data.lists[kMessageLegend]);
    addPackedItems<DMUI_CMessageData>(data.lists[kMessageLegend], items.lists[kMessageLegend]);
    items.lists[kPeopleLegend] = itemsOf<DMUI_CPeopleData>(data.lists[kPeopleLegend]);
    return items;
}

} // namespace orvane::app
