#include "orvane/app/MessageLegendCtrlModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/LegendFrame.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ListText.h"
#include "orvane/model/Message.h"
#include "orvane/server/VovavAroziProxy.h"

namespace orvane::app {

namespace {

// The width and height of the shipped message icon.
constexpr int kMessageIconWidth = 16;
constexpr int kMessageIconHeight = 14;

} // namespace

MessageLegendCtrlModel::MessageLegendCtrlModel()
    : LegendKindCtrlModel(Look{kMessageIconWidth, kMessageIconHeight, 4}) {}

bool MessageLegendCtrlModel::takesNoun(const BaseNoun& noun) const {
    return DMUI_CMessageData::shows(noun);
}

std::vector<std::u16string> MessageLegendCtrlModel::cellTexts(const DMUI_CMessageData& item) const {
    return {item.getSubject(), item.getSender(), item.getDateText()};
}

void MessageLegendCtrlModel::fitPreview(DMUI_CMessageData& item, Rect rect) const {
    std::u16string text = item.getPreviewSource();
    const int length = static_cast<int>(text.size());
    const std::int32_t size = item.size();
    int limit = size >= kDigestSize ? size : length;
    // The digest of a longer message: it is cut even where it fits its lines.
    const bool goesOn = size >= kDigestSize && !item.fullTextLoaded;
    if (goesOn) {
        limit = 5000;
    }
    if (fitter().fitTextToLines(text, rect, goesOn) < limit) {
        item.truncated = true;
    }
    item.setDisplayText(std::move(text));
}

void MessageLegendCtrlModel::updateItemHeight(int dataIndex) {
    DMUI_CMessageData* item = kindItemAt(dataIndex);
    if (item == nullptr) {
        return;
    }
    item->truncated = false;
    const Rect client = clientRect();
    Rect r{1 + indicatorOffset + toggleWidth + 1, client.top + 1 + lineHeight + 4, client.right - 5,
           0};
    r.bottom = r.top;
    item->textHeight =
        DMUI_CLegendListData::pixels(fitter().measureTextHeight(item->getPreviewSource(), r));
    r.bottom = r.top + computeItemHeight(item->expanded, item->textHeight) - lineHeight;
    fitPreview(*item, r);
    item->needsMeasure = false;
}

int MessageLegendCtrlModel::compareKind(int key, const DMUI_CMessageData& first,
                                        const DMUI_CMessageData& second, int dataIndexA,
                                        int dataIndexB) const {
    switch (key) {
    case 1:
        return -compareText(removeReplyMarks(lowerAscii(first.getSubject())),
                            removeReplyMarks(lowerAscii(second.getSubject())));
    case 2:
        return -compareText(lowerAscii(first.getSender()), lowerAscii(second.getSender()));
    case 3: {
        const vestrel::DateTime a = first.getDate();
        const vestrel::DateTime b = second.getDate();
        if (a == b) {
            return 0;
        }
        return a < b ? 1 : -1;
    }
    default:
        return byAddedOrder(dataIndexA, dataIndexB);
    }
}

int MessageLegendCtrlModel::drawListItem(Rect& rect, int dataIndex, bool selected, bool full,
                                         RowPaint& paint) {
    DMUI_CMessageData* item = kindItemAt(dataIndex);
    if (item == nullptr) {
        return 0;
    }
    const bool roomForIcon = rect.left < rect.right - 1;
    const int e1 = edge(1);
    const int e2 = edge(2);
    if (full) {
        rect = Rect{rect.left + 1, rect.top + 1 + 4, rect.right - 1, rect.bottom - 1};
    }
    const Point indicator{rect.left + indicatorOffset, rect.top + iconHeight};
    const int w = drawFirstColumn(rect, *item, item->getSubject(), selected, roomForIcon,
                                  IconList::message, kMessageImage, paint);
    if (full) {
        drawCell(item->getSender(), e1, e2, rect.top, paint);
        drawCell(item->getDateText(), e2, rect.right - 4, rect.top, paint);
        Rect previewRect{rect.left + 4 + indicatorOffset, rect.top + lineHeight, rect.right - 4,
                         rect.bottom};
        if (item->getDisplayText().empty()) {
            fitPreview(*item, previewRect);
        }
        if (roomForIcon && (item->truncated || item->expanded)) {
            const Rect indicatorRect{indicator.x, indicator.y, indicator.x + iconWidth,
                                     indicator.y + iconHeight};
            paint.push_back(PaintStep::icon(
                IconList::message, item->expanded ? kExpandedImage : kMoreTextImage, indicatorRect,
                selected ? PaintColour::highlight : PaintColour::window, false));
        }
        if (selected && selectedCount() == 1 && view() != nullptr) {
            const Rect shown{previewRect.left - 1, previewRect.top - 1, previewRect.right + 1,
                             previewRect.bottom + 1};
            view()->showPreview(item->getDisplayText(), shown);
        } else {
            paint.push_back(PaintStep::wrapped(previewRect, item->getDisplayText()));
        }
    }
    return iconWidth + w + 4;
}

bool MessageLegendCtrlModel::loadFullText(DMUI_CMessageData& item) {
    if (item.size() < kDigestSize) {
        const std::u16string digest = item.getPreviewSource();
        item.fullTextLoaded = true;
        item.setPreviewSource(digest);
        return true;
    }
    VovavAroziProxy* proxy = frame() != nullptr ? frame()->proxy() : nullptr;
    vestrel::BaseError* error = nullptr;
    BaseNoun* full = nullptr;
    if (proxy == nullptr) {
        error = new DMUI_CError(kErrorNotConnected);
    } else {
        // The call waits for the server; a click that arrives meanwhile must
        // not start a second fetch.
        item.fetching = true;
        BaseNoun* noun = item.noun();
        frame()->runServerCall([&] { error = proxy->getFullNoun(noun, full); });
        item.fetching = false;
    }
    if (error != nullptr) {
        (new DMUI_CError(kErrorGettingFullText, error))->report();
        return false;
    }
    if (full != nullptr && full->isMessage()) {
        const std::u16string body = static_cast<Message*>(full)->getBodyText();
        item.fullTextLoaded = true;
        item.setPreviewSource(body);
        item.setFetchedSize(static_cast<std::int32_t>(body.size()));
    }
    return true;
}

void MessageLegendCtrlModel::buttonUp(Point p) {
    bool outside = false;
    const int row = rowAt(p, outside);
    const int dataIndex = dataIndexOfRow(row);
    DMUI_CMessageData* item = kindItemAt(dataIndex);
    if (item == nullptr || outside || p.x > iconWidth + indicatorOffset || item->fetching) {
        return;
    }
    const Rect r = rowRect(row);
    const Rect zone{r.left + indicatorOffset, r.top + 5 + iconHeight,
                    r.left + indicatorOffset + iconWidth, r.top + 5 + 2 * iconHeight};
    if (!zone.contains(p) || !(item->truncated || item->expanded)) {
        return;
    }
    item->expanded = !item->expanded;
    if (!item->fullTextLoaded && !loadFullText(*item)) {
        item->expanded = !item->expanded;
        if (view() != nullptr) {
            view()->invalidate();
        }
        return;
    }
    updateItemHeight(dataIndex);
    if (view() != nullptr) {
        if (singleRowOverflows()) {
            view()->showScrollBar();
        }
        view()->invalidate();
    }
}

void MessageLegendCtrlModel::doubleClick(Point p) {
    if (openZoneItem(p) == nullptr || pane() == nullptr) {
        return;
    }
    vestrel::BaseError* error = pane()->openSelectedNouns();
    if (error == nullptr) {
        return;
    }
    const vestrel::BaseError* innermost = error;
    while (innermost->getPreviousError() != nullptr) {
        innermost = innermost->getPreviousError();
    }
    const bool clientMissing = innermost->getId() == u"errCannotOpenMessage";
    reportOpenError(error, clientMissing ? kErrorMailClientNotRunning : kErrorCannotOpenMessage);
}

bool MessageLegendCtrlModel::hasPreviewSelection() const {
    return view() != nullptr && view()->hasPreviewSelection();
}

void MessageLegendCtrlModel::copyPreviewSelection() const {
    if (view() != nullptr) {
        view()->copyPreviewSelection();
    }
}

} // namespace orvane::app
