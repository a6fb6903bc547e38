#include "orvane/app/LegendChildWndModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ProgramStrings.h"
#include "orvane/server/VovavAroziProxy.h"

#include <algorithm>

namespace orvane::app {

namespace {

// Every pane's icon column: a single space as title, 24 pixels fixed.
constexpr int kIconColumnWidth = -24;

} // namespace

LegendChildWndModel::~LegendChildWndModel() {
    if (header_ != nullptr && store_) {
        store_->save(columnsKey_, columns_, header_->widths());
        store_->saveSort(columnsKey_, sortKey, sortDirection);
    }
}

void LegendChildWndModel::addColumn(std::u16string name, int width, int defaultDirection) {
    columns_.push_back(DMUI_CColumnInfo{std::move(name), width, defaultDirection, 0});
}

void LegendChildWndModel::addColumns(int iconDirection, std::span<const ColumnSpec> columns) {
    addColumn(u" ", kIconColumnWidth, iconDirection);
    for (const ColumnSpec& column : columns) {
        addColumn(loadString(column.titleId), column.width, column.direction);
    }
}

void LegendChildWndModel::setKind(int paneIndex, std::u16string columnsKey, int defaultSortKey) {
    paneIndex_ = paneIndex;
    columnsKey_ = std::move(columnsKey);
    sortKey = defaultSortKey;
    sortDirection = columns_[defaultSortKey].defaultDirection;
}

bool LegendChildWndModel::create(std::optional<ColumnWidthStore> store) {
    resetContentWidths();
    list_ = createListControl();
    if (list_ == nullptr) {
        return false;
    }
    list_->setPane(this);
    list_->setFrame(frame_);
    list_->initializeList();
    header_ = std::make_unique<PaneHeaderModel>(this);
    store_ = std::move(store);
    if (store_) {
        store_->load(columnsKey_, columns_);
        store_->loadSort(columnsKey_, static_cast<int>(columns_.size()), sortKey, sortDirection);
    }
    for (const DMUI_CColumnInfo& column : columns_) {
        header_->addColumn(column.name, column.width);
    }
    header_->layoutColumns(false);
    return true;
}

vestrel::BaseError* LegendChildWndModel::checkConnection() const {
    if (frame_ == nullptr || !frame_->hasMainWindow() || frame_->proxy() == nullptr) {
        return new DMUI_CError(kErrorNotConnected);
    }
    return nullptr;
}

const LegendNounList* LegendChildWndModel::legendList(const LegendData* data) const {
    if (data == nullptr) {
        return nullptr;
    }
    return &data->lists[paneIndex_];
}

void LegendChildWndModel::addPartItems(const LegendNounList& nouns) {
    LegendItemList ready = frame_->takeReadyItems(paneIndex_);
    if (!ready.empty()) {
        list_->addItems(std::move(ready));
        return;
    }
    for (BaseNoun* noun : nouns.nouns()) {
        list_->addNoun(noun);
    }
}

vestrel::BaseError* LegendChildWndModel::showLegendData(bool clearFirst) {
    if (vestrel::BaseError* error = checkConnection()) {
        return error;
    }
    if (clearFirst) {
        // The widest contents were those of rows no longer shown.
        list_->clearList();
        resetContentWidths();
    }
    if (const LegendNounList* nouns = legendList(frame_->firstData())) {
        addPartItems(*nouns);
        level_ = nouns->level;
    }
    list_->refill(false);
    reportLevel(paneIndex_, static_cast<int>(level_ * 100));
    frame_->updateStatusText();
    return nullptr;
}

vestrel::BaseError* LegendChildWndModel::showMoreLegendData() {
    if (vestrel::BaseError* error = checkConnection()) {
        return error;
    }
    if (const LegendNounList* nouns = legendList(frame_->moreData())) {
        // A part's rows are sorted among themselves and merged in at once.
        const int first = list_->itemCount();
        addPartItems(*nouns);
        list_->appendItems(first);
        level_ = std::min(level_ + nouns->level, 1.0f);
    }
    reportLevel(paneIndex_, static_cast<int>(level_ * 100));
    frame_->updateStatusText();
    return nullptr;
}

vestrel::BaseError* LegendChildWndModel::displayLegendData() {
    vestrel::BaseError* error = showLegendData(true);
    if (view_ != nullptr) {
        view_->relayout();
    }
    return error;
}

vestrel::BaseError* LegendChildWndModel::displayMoreLegendData() {
    vestrel::BaseError* error = showMoreLegendData();
    if (view_ != nullptr) {
        view_->relayout();
    }
    return error;
}

void LegendChildWndModel::clearPane() {
    list_->clearList();
    reportLevel(paneIndex_, 0);
    resetContentWidths();
}

vestrel::BaseError* LegendChildWndModel::openSelectedNouns() {
    VovavAroziProxy* proxy = frame_ != nullptr ? frame_->proxy() : nullptr;
    if (proxy == nullptr) {
        return new DMUI_CError(kErrorNotConnected);
    }
    NounVector nouns;
    list_->getSelectedNouns(nouns);
    frame_->setTopMost(false);
    // Every noun is tried; the last failure is the one reported.
    vestrel::BaseError* last = nullptr;
    frame_->runServerCall([&] {
        for (BaseNoun* noun : nouns) {
            if (vestrel::BaseError* error = proxy->openNoun(noun)) {
                last = error;
            }
        }
    });
    if (frame_->alwaysOnTop()) {
        frame_->setTopMost(true);
    }
    BaseNoun::releaseAll(nouns);
    if (last == nullptr) {
        return nullptr;
    }
    vestrel::BaseError* error = new DMUI_CError(kErrorOpeningNoun, last);
    error->setSeverity(vestrel::kSeverityImplement);
    return error;
}

int LegendChildWndModel::copyPaneState(LegendChildWndModel& other) {
    sortKey = other.sortKey;
    sortDirection = other.sortDirection;
    level_ = other.level_;
    header_->layoutColumns(false);
    if (view_ != nullptr) {
        view_->invalidateHeader();
    }
    reportLevel(paneIndex_, static_cast<int>(level_ * 100));
    return list_->copyFrom(*other.list_);
}

bool LegendChildWndModel::onCommand(int command) {
    switch (command) {
    case kCommandSendMail:
        sendMail();
        return true;
    case kCommandDelete:
    case kCommandBreakRelationship:
        list_->removeSelected();
        return true;
    case kCommandMakeGroup:
        return true;
    default:
        return false;
    }
}

bool LegendChildWndModel::isCommandEnabled(int command) const {
    if (command == kCommandSendMail || command == kCommandBreakRelationship) {
        return list_->selectedCount() > 0;
    }
    return true;
}

void LegendChildWndModel::sortClick(int column) {
    if (column < 0 || column >= static_cast<int>(columns_.size())) {
        return;
    }
    if (column == sortKey) {
        sortDirection = -sortDirection;
    } else {
        secondaryDirection = sortDirection;
        secondaryKey = sortKey;
        sortDirection = columns_[column].defaultDirection;
        sortKey = column;
    }
    list_->refill(true);
    if (view_ != nullptr) {
        view_->invalidateHeader();
    }
}

void LegendChildWndModel::endTrack() {
    if (list_->view() != nullptr) {
        list_->view()->invalidate();
    }
    header_->endTrack();
}

void LegendChildWndModel::dividerDoubleClick(int column) {
    list_->reportPendingWidths();
    const unsigned w = contentWidth(column);
    if (w == 0) {
        if (view_ != nullptr) {
            view_->beep();
        }
        return;
    }
    header_->fitColumn(column, static_cast<int>(w));
    if (list_->view() != nullptr) {
        list_->view()->invalidate();
    }
}

PaneLayout LegendChildWndModel::layoutChildren(int cx, int cy, int scrollBarWidth,
                                               bool listScrollBarShown, bool alert) const {
    PaneLayout layout;
    const int s = listScrollBarShown ? scrollBarWidth : 0;
    layout.header = Rect{0, 0, cx - s, kHeaderHeight};
    layout.statusLineShown = alert;
    layout.statusLine = Rect{kLeftMargin, kHeaderHeight, cx, 2 * kHeaderHeight};
    const int listTop = alert ? 2 * kHeaderHeight : kHeaderHeight;
    layout.list = Rect{kLeftMargin, listTop, cx, listTop + cy - kHeaderHeight};
    return layout;
}

SortState LegendChildWndModel::sortState() const {
    return SortState{sortKey, sortDirection, secondaryKey, secondaryDirection};
}

int LegendChildWndModel::columnEdge(int n) const {
    return header_ != nullptr ? header_->columnEdge(n) : 0;
}

void LegendChildWndModel::noteContentWidths(const std::vector<unsigned>& widths) {
    for (std::size_t i = 0; i < widths.size() && i < columns_.size(); ++i) {
        columns_[i].contentWidth = std::max(columns_[i].contentWidth, widths[i]);
    }
}

unsigned LegendChildWndModel::contentWidth(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) {
        return 0;
    }
    return columns_[column].contentWidth;
}

void LegendChildWndModel::notifyHeaderChange(const std::vector<int>& widths) {
    if (frame_ != nullptr) {
        frame_->forwardHeaderChange(this, widths);
    }
}

void LegendChildWndModel::reportLevel(int index, int percent) {
    if (frame_ != nullptr) {
        frame_->setLegendProgress(index, std::min(percent, 100));
    }
}

void LegendChildWndModel::resetContentWidths() {
    for (DMUI_CColumnInfo& column : columns_) {
        column.contentWidth = 0;
    }
}

} // namespace orvane::app
