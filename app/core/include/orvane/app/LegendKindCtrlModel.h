#pragma once

// What every kind of legend list does alike, over the kind's item class:
// its icon size and lines per row, items made only for the kind's own
// nouns, the column widths from the texts of a row's cells, rows of one
// line unless the kind measures its own, and comparisons that only ever
// see two items of the kind. A kind says which nouns it takes, what its
// cells show and how two of its items sort under a column.

#include "orvane/app/LegendListCtrlModel.h"

#include <string>
#include <vector>

namespace orvane::app {

template <class Item> class LegendKindCtrlModel : public LegendListCtrlModel {
public:
    // The icon column's width, and what a column adds to its text's width
    // (the last column a little more).
    static constexpr int kIconColumnWidth = 24;
    static constexpr int kCellMargin = 12;
    static constexpr int kLastCellMargin = 18;

    void initializeList() override {
        LegendListCtrlModel::initializeList();
        iconWidth = look_.iconWidth;
        iconHeight = look_.iconHeight;
    }

    int addNoun(BaseNoun* noun) override {
        return addItemOf<Item>(noun, noun != nullptr && takesNoun(*noun));
    }

    bool isOwnKind(const DMUI_CLegendListData& item) const override {
        return dynamic_cast<const Item*>(&item) != nullptr;
    }

    bool measureColumns(int dataIndex, std::vector<unsigned>& widths) override {
        const Item* item = kindItemAt(dataIndex);
        if (item == nullptr) {
            return false;
        }
        widths.push_back(kIconColumnWidth);
        const std::vector<std::u16string> texts = cellTexts(*item);
        for (std::size_t column = 0; column < texts.size(); ++column) {
            const bool last = column + 1 == texts.size();
            widths.push_back(textWidth(shownPart(texts[column])) +
                             (last ? kLastCellMargin : kCellMargin));
        }
        return true;
    }

    void updateItemHeight(int dataIndex) override { measureOneLine(dataIndex); }

    int compareItems(int key, int dataIndexA, int dataIndexB) const override {
        const Item* first = kindItemAt(dataIndexA);
        const Item* second = kindItemAt(dataIndexB);
        if (first == nullptr || second == nullptr) {
            return 0;
        }
        return compareKind(key, *first, *second, dataIndexA, dataIndexB);
    }

protected:
    struct Look {
        int iconWidth = 0;
        int iconHeight = 0;
        int linesPerItem = 4;
    };

    explicit LegendKindCtrlModel(Look look) : look_(look) {
        iconWidth = look.iconWidth;
        iconHeight = look.iconHeight;
        linesPerItem = look.linesPerItem;
    }

    // Every item of the list is of the kind's class: addNoun makes no other.
    Item* kindItemAt(int dataIndex) const { return static_cast<Item*>(itemAt(dataIndex)); }

    // A noun of the kind (never null).
    virtual bool takesNoun(const BaseNoun& noun) const = 0;
    // The texts of the row's cells from the first text column on, one per
    // column after the icon's.
    virtual std::vector<std::u16string> cellTexts(const Item& item) const = 0;
    // The order of two items under the column key, from their fields;
    // dataIndexA and dataIndexB are where they were added.
    virtual int compareKind(int key, const Item& first, const Item& second, int dataIndexA,
                            int dataIndexB) const = 0;
    // Where the last cell of a one-line row ends: at its column's edge, or
    // at the row's end.
    enum class LastCell { toItsEdge, toRowEnd };

    // Lays out a row of one line into paint: the icon from list and the
    // first cell, then in a full row each further cell between its
    // column's edges. Returns the width the first column takes, for the
    // drag image.
    int drawOneLineRow(Rect& rect, Item& item, bool selected, bool full, IconList list, int image,
                       LastCell lastCell, RowPaint& paint) const {
        if (full) {
            rect.left += 1;
            rect.right -= 1;
            rect.top += 4;
        }
        const std::vector<std::u16string> texts = cellTexts(item);
        const int w = drawFirstColumn(rect, item, texts.front(), selected,
                                      rect.left < rect.right - 1, list, image, paint);
        if (full) {
            const int columns = static_cast<int>(texts.size());
            for (int column = 1; column < columns; ++column) {
                const bool last = column + 1 == columns;
                const int right =
                    last && lastCell == LastCell::toRowEnd ? rect.right - 4 : edge(column + 1);
                drawCell(texts[column], edge(column), right, rect.top, paint);
            }
        }
        return iconWidth + w + 4;
    }
    // By the order the items were added: for columns without an order of
    // their own.
    static int byAddedOrder(int dataIndexA, int dataIndexB) {
        return dataIndexA == dataIndexB ? 0 : (dataIndexA < dataIndexB ? 1 : -1);
    }

private:
    Look look_;
};

} // namespace orvane::app
