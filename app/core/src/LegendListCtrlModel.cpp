#include "orvane/app/LegendListCtrlModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/HeapTrim.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ListText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace orvane::app {

void LegendListCtrlModel::setMeasurer(const TextMeasurer* measurer) {
    if (measurer == nullptr) {
        fitter_.reset();
        return;
    }
    fitter_.emplace(*measurer, lineHeight, toggleWidth);
}

void LegendListCtrlModel::initializeList() {
    initialized_ = true;
}

int LegendListCtrlModel::addNoun(BaseNoun*) {
    return 1;
}

void LegendListCtrlModel::addItems(LegendItemList items) {
    // Grown by doubling, not to the exact size: a legend of a few hundred
    // parts would otherwise move every item held so far once a part.
    const std::size_t needed = items_.size() + items.size();
    if (needed > items_.capacity()) {
        items_.reserve(std::max(needed, 2 * items_.capacity()));
    }
    for (std::unique_ptr<DMUI_CLegendListData>& item : items) {
        if (item != nullptr && isOwnKind(*item)) {
            items_.push_back(std::move(item));
        }
    }
}

bool LegendListCtrlModel::isOwnKind(const DMUI_CLegendListData&) const {
    return false;
}

bool LegendListCtrlModel::measureColumns(int, std::vector<unsigned>&) {
    return false;
}

void LegendListCtrlModel::updateItemHeight(int) {}

int LegendListCtrlModel::compareItems(int, int, int) const {
    return 1;
}

int LegendListCtrlModel::drawListItem(Rect&, int, bool, bool, RowPaint&) {
    return 0;
}

void LegendListCtrlModel::buttonUp(Point) {}

void LegendListCtrlModel::doubleClick(Point) {}

DMUI_CLegendListData* LegendListCtrlModel::itemAt(int dataIndex) const {
    if (dataIndex < 0 || dataIndex >= itemCount()) {
        return nullptr;
    }
    return items_[dataIndex].get();
}

int LegendListCtrlModel::dataIndexOfRow(int row) const {
    if (row < 0 || row >= rowCount()) {
        return -1;
    }
    return rows_[row];
}

DMUI_CLegendListData* LegendListCtrlModel::itemOfRow(int row) const {
    return itemAt(dataIndexOfRow(row));
}

int LegendListCtrlModel::findRow(int dataIndex) const {
    auto found = std::find(rows_.begin(), rows_.end(), dataIndex);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

int LegendListCtrlModel::compareRows(int a, int b) const {
    if (itemAt(a) == nullptr || itemAt(b) == nullptr || pane_ == nullptr) {
        return 0;
    }
    const SortState sort = pane_->sortState();
    const int primary = compareItems(sort.sortKey, a, b);
    if (primary != 0 || sort.secondaryKey == -1) {
        return sort.sortDirection * primary;
    }
    return sort.secondaryDirection * compareItems(sort.secondaryKey, a, b);
}

LegendListCtrlModel::Steady LegendListCtrlModel::steadyRow() const {
    // The row under the pointer is the one a click about to come means.
    if (const std::optional<Point> p = view_ != nullptr ? view_->pointer() : std::nullopt) {
        bool outside = false;
        const int row = rowAt(*p, outside);
        if (!outside && row >= topRow_) {
            return Steady{row, p->y};
        }
    }
    if (isRowSelected(caretRow_) && caretRow_ >= topRow_ &&
        rowRect(caretRow_).top < clientRect().height()) {
        return Steady{caretRow_, rowRect(caretRow_).top};
    }
    // A list at its head shows the head as it grows.
    return topRow_ > 0 ? Steady{topRow_, 0} : Steady{};
}

int LegendListCtrlModel::topRowKeeping(int row, int y) const {
    // Rows scroll whole: the lowest top row that leaves the row's top at y
    // or above, so that y still falls inside it where the heights allow.
    int top = row;
    for (int above = 0; top > 0 && above + rowHeight(top - 1) <= y;) {
        above += rowHeight(--top);
    }
    return std::clamp(top, 0, lastTopRow());
}

void LegendListCtrlModel::mergeRows(std::vector<int> added) {
    const auto before = [this](int a, int b) { return compareRows(a, b) < 0; };
    std::stable_sort(added.begin(), added.end(), before);
    // Each new row goes after every old row that sorts equal; the new rows
    // are in order, so each search starts where the last one ended.
    std::vector<std::size_t> places(added.size());
    auto from = rows_.begin();
    for (std::size_t i = 0; i < added.size(); ++i) {
        from = std::upper_bound(from, rows_.end(), added[i], before);
        places[i] = static_cast<std::size_t>(from - rows_.begin());
    }
    const auto moved = [&places](int oldRow) {
        if (oldRow < 0) {
            return oldRow;
        }
        const auto ahead =
            std::upper_bound(places.begin(), places.end(), static_cast<std::size_t>(oldRow)) -
            places.begin();
        return oldRow + static_cast<int>(ahead);
    };
    const Steady steady = steadyRow();
    const std::vector<int> shown = itemsInView();
    // Merged in place from the back: the old rows below each new row's
    // place move down in one block, so a part costs one pass over the rows
    // and no second copy of them.
    std::size_t old = rows_.size();
    std::size_t write = old + added.size();
    rows_.resize(write);
    selected_.resize(write);
    for (std::size_t next = added.size(); next-- > 0;) {
        const auto place = static_cast<std::ptrdiff_t>(places[next]);
        const auto oldEnd = static_cast<std::ptrdiff_t>(old);
        const auto newEnd = static_cast<std::ptrdiff_t>(write);
        std::move_backward(rows_.begin() + place, rows_.begin() + oldEnd, rows_.begin() + newEnd);
        std::move_backward(selected_.begin() + place, selected_.begin() + oldEnd,
                           selected_.begin() + newEnd);
        write -= old - places[next] + 1;
        old = places[next];
        rows_[write] = added[next];
        selected_[write] = false;
    }
    anchorRow_ = moved(anchorRow_);
    caretRow_ = moved(caretRow_);
    if (steady.row >= 0) {
        topRow_ = topRowKeeping(moved(steady.row), steady.y);
    }
    if (view_ == nullptr) {
        return;
    }
    // A big legend's parts mostly land below the rows in view; repainting
    // those rows for each part would cost the window more than the part.
    if (itemsInView() == shown) {
        view_->rowsAddedOutOfView();
    } else {
        view_->repaintNow();
    }
}

std::vector<int> LegendListCtrlModel::itemsInView() const {
    std::vector<int> items;
    const int height = clientRect().height();
    for (int row = topRow_, top = 0; row < rowCount() && top < height; ++row) {
        items.push_back(rows_[row]);
        top += rowHeight(row);
    }
    return items;
}

void LegendListCtrlModel::reportColumnWidths(int dataIndex) {
    std::vector<unsigned> widths;
    if (measureColumns(dataIndex, widths) && pane_ != nullptr) {
        pane_->noteContentWidths(widths);
    }
}

int LegendListCtrlModel::appendItem(int dataIndex) {
    if (itemAt(dataIndex) == nullptr) {
        return 1;
    }
    mergeRows({dataIndex});
    return 1;
}

void LegendListCtrlModel::appendItems(int first) {
    first = std::max(first, 0);
    if (first >= itemCount()) {
        return;
    }
    std::vector<int> added(static_cast<std::size_t>(itemCount() - first));
    std::iota(added.begin(), added.end(), first);
    mergeRows(std::move(added));
}

void LegendListCtrlModel::reportPendingWidths() {
    for (; measuredItems_ < itemCount(); ++measuredItems_) {
        reportColumnWidths(measuredItems_);
    }
}

void LegendListCtrlModel::refill(bool keepSelection) {
    std::vector<bool> kept;
    if (keepSelection) {
        kept.assign(items_.size(), false);
        for (int row = 0; row < rowCount(); ++row) {
            if (selected_[row] && itemAt(rows_[row]) != nullptr) {
                kept[rows_[row]] = true;
            }
        }
    }
    // Sorted once; equal items keep the order in which they were added, as
    // adding them one by one after their equals would.
    rows_.resize(items_.size());
    std::iota(rows_.begin(), rows_.end(), 0);
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this](int a, int b) { return compareRows(a, b) < 0; });
    selected_.assign(rows_.size(), false);
    if (keepSelection) {
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            selected_[row] = kept[rows_[row]];
        }
    }
    anchorRow_ = -1;
    caretRow_ = -1;
    topRow_ = 0;
    if (view_ != nullptr) {
        view_->invalidate();
    }
}

int LegendListCtrlModel::clearList() {
    measuredItems_ = 0;
    rows_.clear();
    selected_.clear();
    topRow_ = 0;
    anchorRow_ = -1;
    caretRow_ = -1;
    while (!items_.empty()) {
        items_.pop_back();
    }
    releaseStorage();
    hidePreview();
    return 1;
}

void LegendListCtrlModel::releaseStorage() {
    // A legend of many thousand rows leaves its nouns' many small blocks
    // freed amid the heap, given back once the next legend is on screen.
    constexpr std::size_t kLargeList = 4096;
    const bool large = items_.capacity() >= kLargeList;
    std::vector<int>().swap(rows_);
    std::vector<bool>().swap(selected_);
    decltype(items_)().swap(items_);
    if (large) {
        HeapTrim::owe();
    }
}

void LegendListCtrlModel::hidePreview() const {
    if (view_ != nullptr) {
        view_->hidePreview();
    }
}

void LegendListCtrlModel::removeSelected() {
    std::vector<int> selectedRows;
    for (int row = 0; row < rowCount(); ++row) {
        if (selected_[row]) {
            selectedRows.push_back(row);
        }
    }
    if (!selectedRows.empty()) {
        // The pane's widths keep what the removed rows showed, as they
        // would had every row been measured when it came.
        reportPendingWidths();
        std::vector<bool> doomed(items_.size(), false);
        for (int row : selectedRows) {
            doomed[rows_[row]] = true;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!doomed[i]) {
                items_[kept++] = std::move(items_[i]);
            }
        }
        items_.resize(kept);
        measuredItems_ = itemCount();
        refill(false);
        if (rowCount() > 0) {
            setRowSelected(std::min(selectedRows.front(), rowCount() - 1), true);
        }
    }
    if (rowCount() == 0) {
        hidePreview();
    }
}

int LegendListCtrlModel::copyFrom(const LegendListCtrlModel& other) {
    for (const auto& item : other.items_) {
        items_.push_back(item->clone());
    }
    refill(false);
    // Data indices match by position.
    std::vector<bool> chosen(items_.size(), false);
    for (int row = 0; row < other.rowCount(); ++row) {
        const int dataIndex = other.dataIndexOfRow(row);
        if (other.isRowSelected(row) && itemAt(dataIndex) != nullptr) {
            chosen[dataIndex] = true;
        }
    }
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        selected_[row] = chosen[rows_[row]];
    }
    return 1;
}

bool LegendListCtrlModel::isRowSelected(int row) const {
    return row >= 0 && row < rowCount() && selected_[row];
}

int LegendListCtrlModel::selectedCount() const {
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void LegendListCtrlModel::setRowSelected(int row, bool selected) {
    if (row >= 0 && row < rowCount()) {
        selected_[row] = selected;
    }
}

void LegendListCtrlModel::deselectAll() {
    std::fill(selected_.begin(), selected_.end(), false);
}

void LegendListCtrlModel::selectAll() {
    const int top = topRow_;
    std::fill(selected_.begin(), selected_.end(), true);
    topRow_ = top;
    if (view_ != nullptr) {
        view_->invalidate();
    }
}

void LegendListCtrlModel::getSelectedNouns(NounVector& nouns) const {
    for (int row = 0; row < rowCount(); ++row) {
        const DMUI_CLegendListData* item = itemOfRow(row);
        if (!selected_[row] || item == nullptr) {
            continue;
        }
        if (vestrel::Ref<BaseNoun> noun = item->handOutNoun()) {
            nouns.push_back(noun.release());
        }
    }
}

int LegendListCtrlModel::computeItemHeight(bool expanded, int textHeight) const {
    const int collapsed = lineHeight * linesPerItem + 4;
    if (!expanded) {
        return collapsed;
    }
    return std::min(std::max(lineHeight + textHeight + 4, collapsed), kMaxRowHeight);
}

int LegendListCtrlModel::rowHeight(int row) const {
    const DMUI_CLegendListData* item = itemOfRow(row);
    if (item == nullptr) {
        return computeItemHeight(false, 0);
    }
    return computeItemHeight(item->expanded, item->textHeight);
}

int LegendListCtrlModel::lastTopRow() const {
    const int height = clientRect().height();
    int used = 0;
    int row = rowCount();
    while (row > 0 && used + rowHeight(row - 1) <= height) {
        used += rowHeight(--row);
    }
    return std::min(row, std::max(rowCount() - 1, 0));
}

bool LegendListCtrlModel::singleRowOverflows() const {
    return rowCount() == 1 && rowHeight(0) > clientRect().height();
}

void LegendListCtrlModel::setTopRow(int row) {
    topRow_ = std::clamp(row, 0, lastTopRow());
    if (view_ != nullptr) {
        view_->invalidate();
    }
}

Rect LegendListCtrlModel::rowRect(int row) const {
    const Rect client = clientRect();
    int top = 0;
    if (row >= topRow_) {
        for (int r = topRow_; r < row; ++r) {
            top += rowHeight(r);
        }
    } else {
        for (int r = row; r < topRow_; ++r) {
            top -= rowHeight(r);
        }
    }
    return Rect{client.left, top, client.right, top + rowHeight(row)};
}

int LegendListCtrlModel::rowAt(Point p, bool& outside) const {
    outside = true;
    if (rowCount() == 0) {
        return -1;
    }
    int top = 0;
    for (int row = topRow_; row < rowCount(); ++row) {
        const int bottom = top + rowHeight(row);
        if (p.y >= top && p.y < bottom) {
            outside = false;
            return row;
        }
        top = bottom;
    }
    return p.y < 0 ? topRow_ : rowCount() - 1;
}

void LegendListCtrlModel::sizeChanged() {
    for (auto& item : items_) {
        item->needsMeasure = true;
    }
    if (view_ != nullptr) {
        view_->invalidate();
    }
}

RowPaint LegendListCtrlModel::paintRow(int row) {
    RowPaint paint;
    const int dataIndex = dataIndexOfRow(row);
    DMUI_CLegendListData* item = itemAt(dataIndex);
    if (item == nullptr) {
        return paint;
    }
    if (item->needsMeasure) {
        updateItemHeight(dataIndex);
    }
    Rect rect = rowRect(row);
    drawListItem(rect, dataIndex, isRowSelected(row), true, paint);
    return paint;
}

DragImage LegendListCtrlModel::createDragImage(Point cursor) {
    DragImage image;
    const int firstLine = std::max(lineHeight, iconHeight);
    const Rect client = clientRect();
    bool any = false;
    for (int row = 0; row < rowCount(); ++row) {
        if (!selected_[row]) {
            continue;
        }
        Rect line = rowRect(row);
        line.bottom = line.top + firstLine;
        if (!any) {
            image.bounds = line;
            any = true;
            continue;
        }
        image.bounds.left = std::min(image.bounds.left, line.left);
        image.bounds.top = std::min(image.bounds.top, line.top);
        image.bounds.right = std::max(image.bounds.right, line.right);
        image.bounds.bottom = std::max(image.bounds.bottom, line.bottom);
    }
    Rect& b = image.bounds;
    b = Rect{std::max(b.left, client.left), std::max(b.top, client.top),
             std::min(b.right, client.right), std::min(b.bottom, client.bottom)};
    image.hotSpot = Point{cursor.x - (b.left + 1), cursor.y - (b.top + 4)};
    if (!any || b.isEmpty()) {
        return image;
    }
    for (int row = 0; row < rowCount(); ++row) {
        Rect line = rowRect(row);
        line.bottom = line.top + firstLine;
        Rect part{std::max(line.left, b.left), std::max(line.top, b.top),
                  std::min(line.right, b.right), std::min(line.bottom, b.bottom)};
        if (!selected_[row] || part.isEmpty()) {
            continue;
        }
        part = Rect{part.left - b.left, part.top - b.top, part.right - b.left, part.bottom - b.top};
        image.widest =
            std::max(image.widest, drawListItem(part, rows_[row], true, false, image.paint));
    }
    return image;
}

void LegendListCtrlModel::typeAhead(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        c = static_cast<char16_t>(c - u'A' + u'a');
    }
    const std::u16string typed(1, c);
    int start = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (selected_[row]) {
            start = row + 1;
            break;
        }
    }
    std::u16string best = u"zzzzzzzz";
    int exact = -1;
    int next = -1;
    auto search = [&](int from, int to) {
        for (int row = from; row < to && exact == -1; ++row) {
            const DMUI_CLegendListData* item = itemOfRow(row);
            if (item == nullptr) {
                continue;
            }
            const std::u16string key = item->typeAheadKey();
            if (key.empty()) {
                continue;
            }
            if (key.front() == c) {
                exact = row;
            } else if (compareText(key, typed) > 0 && compareText(key, best) < 0) {
                best = key;
                next = row;
            }
        }
    };
    search(start, rowCount());
    if (start != 0 && exact == -1) {
        search(0, start);
    }
    const int chosen = exact != -1 ? exact : next;
    if (chosen != -1) {
        selectRowAlone(chosen);
    }
}

void LegendListCtrlModel::wheel(int delta) {
    const bool scrolls = wheelCount_ % 2 == 0;
    ++wheelCount_;
    if (!scrolls) {
        return;
    }
    const int notches = static_cast<std::int16_t>(delta) / 120;
    setTopRow(topRow_ - notches);
}

void LegendListCtrlModel::selectRowAlone(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    deselectAll();
    selected_[row] = true;
    anchorRow_ = row;
    caretRow_ = row;
    if (row < topRow_) {
        setTopRow(row);
    } else {
        while (row > topRow_ && rowRect(row).bottom > clientRect().height()) {
            setTopRow(topRow_ + 1);
            if (topRow_ == lastTopRow()) {
                break;
            }
        }
    }
    if (view_ != nullptr) {
        view_->invalidate();
    }
}

void LegendListCtrlModel::stepSelection(int step) {
    if (rowCount() == 0) {
        return;
    }
    const int from = caretRow_ >= 0 ? caretRow_ : (step > 0 ? -1 : rowCount());
    selectRowAlone(std::clamp(from + step, 0, rowCount() - 1));
}

void LegendListCtrlModel::clickRow(int row, ClickMode mode) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    switch (mode) {
    case ClickMode::plain:
        deselectAll();
        selected_[row] = true;
        anchorRow_ = row;
        break;
    case ClickMode::toggle:
        selected_[row] = !selected_[row];
        anchorRow_ = row;
        break;
    case ClickMode::extend: {
        const int anchor = anchorRow_ >= 0 ? anchorRow_ : row;
        deselectAll();
        for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r) {
            selected_[r] = true;
        }
        break;
    }
    }
    caretRow_ = row;
    if (view_ != nullptr) {
        view_->invalidate();
    }
}

bool LegendListCtrlModel::press(Point p, ClickMode mode) {
    press_.reset();
    bool outside = false;
    const int row = rowAt(p, outside);
    Press state{p};
    if (!isRowSelected(row)) {
        if (!outside) {
            clickRow(row, mode);
        }
        buttonUp(p);
        state.clickDone = true;
    }
    if (row < 0 || outside) {
        deselectAll();
        if (view_ != nullptr) {
            view_->invalidate();
        }
        return false;
    }
    press_ = state;
    return true;
}

bool LegendListCtrlModel::dragMove(Point p) {
    if (!press_ || press_->moved || std::abs(p.x - press_->point.x) < kDragThreshold) {
        return false;
    }
    press_->moved = true;
    return true;
}

void LegendListCtrlModel::release(Point p, ClickMode mode) {
    if (!press_) {
        return;
    }
    const Press state = *press_;
    press_.reset();
    if (state.clickDone) {
        return;
    }
    if (!state.moved) {
        bool outside = false;
        clickRow(rowAt(state.point, outside), mode);
    }
    buttonUp(p);
}

DMUI_CLegendListData* LegendListCtrlModel::openZoneItem(Point p) const {
    bool outside = false;
    const int row = rowAt(p, outside);
    DMUI_CLegendListData* item = itemOfRow(row);
    if (item == nullptr || outside || p.x > item->nameWidth + iconWidth + 8) {
        return nullptr;
    }
    const Rect r = rowRect(row);
    const Rect zone{r.left, r.top + 5, r.left + item->nameWidth + iconWidth + 8,
                    r.top + 5 + iconHeight};
    return zone.contains(p) ? item : nullptr;
}

} // namespace orvane::app

namespace orvane::app {

int LegendListCtrlModel::drawFirstColumn(Rect& rect, DMUI_CLegendListData& item,
                                         std::u16string text, bool selected, bool roomForIcon,
                                         IconList list, int image, RowPaint& paint) const {
    paint.push_back(PaintStep::fill(rect, PaintColour::window));
    if (roomForIcon) {
        const Rect iconRect{rect.left, rect.top, rect.left + iconWidth, rect.top + iconHeight};
        paint.push_back(PaintStep::icon(list, image, iconRect,
                                        selected ? PaintColour::highlight : PaintColour::window,
                                        selected));
        rect.left += iconWidth + 1;
    }
    const int e1 = edge(1);
    const Rect textRect{rect.left + 4, rect.top, e1 - 4, rect.top + lineHeight};
    fitter().fitWithEllipsis(text, e1 - rect.left - 8);
    const int w = textWidth(text) + 2;
    if (!selected) {
        paint.push_back(PaintStep::line(textRect, std::move(text)));
        return w;
    }
    item.nameWidth = DMUI_CLegendListData::pixels(w);
    paint.push_back(PaintStep::fill(
        Rect{textRect.left - 2, textRect.top, textRect.left + w + 2, textRect.bottom},
        PaintColour::highlight));
    paint.push_back(PaintStep::line(textRect, std::move(text), PaintColour::highlightText,
                                    PaintColour::highlight));
    return w;
}

void LegendListCtrlModel::drawCell(std::u16string text, int left, int right, int top,
                                   RowPaint& paint) const {
    fitter().fitWithEllipsis(text, right - left);
    paint.push_back(PaintStep::line(Rect{left, top, right, top + lineHeight}, std::move(text)));
}

void LegendListCtrlModel::measureOneLine(int dataIndex) {
    DMUI_CLegendListData* item = itemAt(dataIndex);
    if (item == nullptr) {
        return;
    }
    item->textHeight = DMUI_CLegendListData::pixels(lineHeight);
    item->needsMeasure = false;
}

void LegendListCtrlModel::reportOpenError(vestrel::BaseError* error, int textId) {
    if (error == nullptr) {
        return;
    }
    (new DMUI_CError(textId, error))->report();
}

} // namespace orvane::app
