#pragma once

#include "orvane/addin/ExplorerEvents.h"
#include "orvane/addin/Item.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::addin {

class Explorer {
public:
    virtual ~Explorer() = default;
    // The name of the folder view shown; empty when there is none.
    virtual std::u16string currentView() = 0;
    // The selected items; nothing when the window has no selection.
    virtual std::optional<std::vector<ItemPtr>> selection() = 0;
    virtual void advise(ExplorerEvents* sink) = 0;
};
using ExplorerPtr = std::shared_ptr<Explorer>;

} // namespace orvane::addin
