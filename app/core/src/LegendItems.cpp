#include "orvane/app/LegendItems.h"

#include "orvane/app/DMUI_CMessageData.h"
#include "orvane/app/DMUI_CPeopleData.h"

#include <algorithm>
#include <orvane/model/NounPrototypeRegistry.h>
#include <orvane/model/WireText.h>
#include <string>
#include <utility>
#include <vector>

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

// Rows of the nouns the list holds packed, of the classes the list shows:
// a class is asked about once, by a noun the registry makes of it.
template <class Item> void addPackedItems(const LegendNounList& list, LegendItemList& items) {
    if (!list.packed) {
        return;
    }
    std::vector<std::pair<std::string, bool>> classes;
    const auto shown = [&classes](const PackedNoun& packed) {
        std::string type = packed.stringMember(kTypeKey).value_or(std::string());
        const auto known = std::find_if(classes.begin(), classes.end(),
                                        [&type](const auto& entry) { return entry.first == type; });
        if (known != classes.end()) {
            return known->second;
        }
        BaseNoun* made = nullptr;
        const bool shows =
            NounPrototypeRegistry::instance()->createNoun(fromCarriedUtf8(type), made) == nullptr &&
            made != nullptr && Item::shows(*made);
        classes.emplace_back(std::move(type), shows);
        return shows;
    };
    items.reserve(items.size() + list.packed->size());
    for (const PackedNoun& packed : *list.packed) {
        if (shown(packed)) {
            auto item = std::make_unique<Item>();
            item->setPackedNoun(packed);
            items.push_back(std::move(item));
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
