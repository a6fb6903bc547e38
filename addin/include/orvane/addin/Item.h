#pragma once

#include "orvane/addin/ItemEvents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvane::addin {

class Item {
public:
    virtual ~Item() = default;
    // The object class: 26 appointment, 40 contact, 43 mail, 46 report,
    // 53 meeting request, 69 distribution list, others.
    virtual std::int32_t itemClass() = 0;
    // A text property by name ("EntryID", "Subject", "ConversationTopic",
    // "FullName", "DLName" ...), empty when the item has none.
    virtual std::u16string property(std::u16string_view name) = 0;
    // The sink for the item's events; null unbinds.
    virtual void advise(ItemEvents* sink) = 0;
};
using ItemPtr = std::shared_ptr<Item>;

} // namespace orvane::addin
