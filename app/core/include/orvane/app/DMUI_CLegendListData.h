#pragma once

// One row's item of a legend list: a reference to the shown noun, the texts
// the row draws (read from the noun once, when the item is made), and the
// bookkeeping of the row.

#include "orvane/model/BaseNoun.h"
#include "vestrel/Ref.h"

#include <memory>

namespace orvane::app {

class DMUI_CLegendListData {
public:
    DMUI_CLegendListData() = default;
    // Every field, and one more reference to the noun.
    DMUI_CLegendListData(const DMUI_CLegendListData&) = default;
    DMUI_CLegendListData& operator=(const DMUI_CLegendListData&) = delete;
    virtual ~DMUI_CLegendListData() = default;

    // A copy of the same kind.
    virtual std::unique_ptr<DMUI_CLegendListData> clone() const = 0;
    // Holds the new noun (null allowed) and lets go of the old one; the
    // kinds read their texts afterwards.
    virtual void setNoun(BaseNoun* noun);
    BaseNoun* noun() const { return noun_.get(); }

    // The row shows its whole text.
    bool expanded = false;
    // Measured height of the row's text in pixels.
    int textHeight = 0;
    // Width of the first column's text plus 2, stored when the row is
    // drawn selected; double clicks are hit-tested against it.
    int nameWidth = 0;
    // The row's height must be computed again before it is drawn.
    bool needsMeasure = true;

private:
    vestrel::Ref<BaseNoun> noun_;
};

} // namespace orvane::app
