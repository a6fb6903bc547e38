#include "orvane/app/PaneHeaderModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace orvane::app {

int mulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t half = std::abs(std::int64_t{c}) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::abs(product) + half) / std::abs(std::int64_t{c});
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int PaneHeaderModel::addColumn(std::u16string name, int entry) {
    names_.push_back(std::move(name));
    widths_.push_back(entry);
    items_.push_back(0);
    return columnCount() - 1;
}

void PaneHeaderModel::setWidth(int width) {
    width_ = width;
    layoutColumns(false);
}

void PaneHeaderModel::layoutColumns(bool fromRight) {
    const int n = columnCount();
    int free = width_;
    for (int w : widths_) {
        if (w < 0) {
            free += w;
        }
    }
    auto othersWidth = [this, n](int except) {
        int sum = 0;
        for (int j = 0; j < n; ++j) {
            if (j != except) {
                sum += items_[j];
            }
        }
        return sum;
    };
    if (!fromRight) {
        for (int i = 0; i < n; ++i) {
            if (isFixed(i)) {
                items_[i] = -widths_[i];
            } else if (i == n - 1) {
                items_[i] = width_ - othersWidth(i);
            } else {
                items_[i] = widths_[i] * free / 100;
            }
        }
        return;
    }
    for (int i = n - 1; i >= 0; --i) {
        if (isFixed(i)) {
            items_[i] = -widths_[i];
        } else if (i >= 1 && isFixed(i - 1)) {
            items_[i] = width_ - othersWidth(i);
        } else {
            items_[i] = widths_[i] * free / 100;
        }
    }
}

void PaneHeaderModel::setWidths(const std::vector<int>& entries) {
    widths_ = entries;
    widths_.resize(names_.size(), 0);
    layoutColumns(false);
}

int PaneHeaderModel::itemLeft(int i) const {
    int left = 0;
    for (int j = 0; j < i; ++j) {
        left += items_[j];
    }
    return left;
}

int PaneHeaderModel::columnEdge(int n) const {
    if (columnCount() == 0) {
        return 0;
    }
    return itemRight(std::min(n, columnCount() - 1));
}

void PaneHeaderModel::snapshotWidths() {
    trackedWidths_ = items_;
}

void PaneHeaderModel::post() {
    if (poster_) {
        poster_();
    } else {
        posted_ = true;
    }
}

void PaneHeaderModel::endTrack() {
    snapshotWidths();
    post();
}

void PaneHeaderModel::runPosted() {
    if (posted_) {
        posted_ = false;
        columnsChanged();
    }
}

void PaneHeaderModel::setItemWidth(int i, int pixels) {
    if (i >= 0 && i < columnCount()) {
        items_[i] = std::max(pixels, 0);
    }
}

void PaneHeaderModel::fitColumn(int i, int pixels) {
    if (i < 0 || i >= columnCount() || isFixed(i)) {
        return;
    }
    snapshotWidths();
    setItemWidth(i, pixels);
    post();
}

int PaneHeaderModel::clampPercent(int value, int i, int before) const {
    const int n = columnCount();
    return std::min(std::max(value, kMinPercent), 100 - (n - i - 1) * kMinPercent - before);
}

void PaneHeaderModel::columnsChanged() {
    const int n = columnCount();
    if (static_cast<int>(trackedWidths_.size()) != n) {
        return;
    }
    const int w = width_;
    int sumPx = 0;
    int sumPct = 0;
    int c = 0;
    for (; c < n && items_[c] == trackedWidths_[c]; ++c) {
        sumPx += items_[c];
        if (!isFixed(c)) {
            sumPct += widths_[c];
        }
    }
    if (c >= n) {
        return;
    }
    if (isFixed(c)) {
        layoutColumns(false);
        return;
    }
    const int newWidth = items_[c];
    if (c >= 1 && c == n - 1) {
        const int newPct = std::max(mulDiv(newWidth, 100, w), kMinPercent);
        const int oldPct = mulDiv(trackedWidths_[c], 100, w);
        widths_[c] = newPct;
        for (int j = c - 1; j >= 0; --j) {
            if (!isFixed(j)) {
                widths_[j] = std::max(mulDiv(100 - newPct, widths_[j], 100 - oldPct), kMinPercent);
            }
        }
        layoutColumns(true);
    } else {
        const int before = sumPct;
        const int through = before + widths_[c];
        const int p = w == sumPx ? 0 : newWidth * (100 - before) / (w - sumPx);
        widths_[c] = clampPercent(p, c, before);
        const int after = before + widths_[c];
        for (int j = c + 1; j < n; ++j) {
            const int q = through == 100 ? 0 : widths_[j] * (100 - after) / (100 - through);
            widths_[j] = clampPercent(q, j, after);
        }
        layoutColumns(false);
    }
    if (owner_ != nullptr) {
        owner_->notifyHeaderChange(widths_);
    }
}

Rect PaneHeaderModel::titleRect(int i, const Rect& item, SortArrow* arrow) const {
    Rect t{item.left + 6, item.top, item.right - 6, item.bottom};
    if (owner_ == nullptr || owner_->sortState().sortKey != i) {
        return t;
    }
    const int a = std::max(t.left, t.right - 2 * kArrowWidth);
    t.right = a;
    if (arrow == nullptr) {
        return t;
    }
    const int x = a + kArrowWidth / 2;
    const int y = t.top + (t.bottom - kArrowHeight - t.top) / 2 - 1;
    const int mid = x + kArrowWidth / 2;
    if (owner_->sortState().sortDirection > 0) {
        arrow->light = {{mid, y + kArrowHeight}, {x + kArrowWidth, y}};
        arrow->dark = {{mid, y + kArrowHeight}, {x, y}, {x + kArrowWidth, y}};
    } else {
        arrow->light = {{mid, y}, {x + kArrowWidth, y + kArrowHeight}, {x, y + kArrowHeight}};
        arrow->dark = {{x, y + kArrowHeight}, {mid, y}};
    }
    return t;
}

} // namespace orvane::app
