#pragma once

// What a legend list needs of the pane it sits in.

#include "vestrel/BaseError.h"

#include <vector>

namespace orvane::app {

// The pane's sort: the primary comparison times its direction decides; only
// a tie falls back to the secondary key (-1: none) times its direction.
struct SortState {
    int sortKey = -1;
    int sortDirection = 1;
    int secondaryKey = -1;
    int secondaryDirection = 1;
};

class ListPane {
public:
    virtual ~ListPane() = default;
    virtual SortState sortState() const = 0;
    // The x where header column n ends (n lowered to the last column).
    virtual int columnEdge(int n) const = 0;
    // Raises each column's widest content to the given width when larger.
    virtual void noteContentWidths(const std::vector<unsigned>& widths) = 0;
    virtual vestrel::BaseError* openSelectedNouns() = 0;
};

} // namespace orvane::app
