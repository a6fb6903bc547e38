#pragma once

#include "orvane/app/LegendListCtrlModel.h"

namespace orvane::app {

class DMUI_CMessageData;

// The message pane's list: rows of four lines (icon, subject, sender and
// date, then up to three lines of the message's text). The indicator below
// the icon expands a row to its whole text, fetching the full text from the
// server once when the digest does not hold it all. Columns: 0 icon,
// 1 subject, 2 from, 3 date.
class MessageLegendCtrlModel : public LegendListCtrlModel {
public:
    // From this size on the digest is not the whole text.
    static constexpr int kDigestSize = 254;
    // The indicator images.
    static constexpr int kMessageImage = 0;
    static constexpr int kMoreTextImage = 1;
    static constexpr int kExpandedImage = 2;

    MessageLegendCtrlModel();

    void initializeList() override;
    int addNoun(BaseNoun* noun) override;
    bool measureColumns(int dataIndex, std::vector<unsigned>& widths) override;
    void updateItemHeight(int dataIndex) override;
    int compareItems(int key, int dataIndexA, int dataIndexB) const override;
    int drawListItem(Rect& rect, int dataIndex, bool selected, bool full, RowPaint& paint) override;
    // The indicator click.
    void buttonUp(Point p) override;
    void doubleClick(Point p) override;

    bool hasPreviewSelection() const;
    void copyPreviewSelection() const;

    int indicatorOffset = 30;

private:
    DMUI_CMessageData* messageAt(int dataIndex) const;
    // The preview cut to rect; sets truncated when the row cannot show all.
    void fitPreview(DMUI_CMessageData& item, Rect rect) const;
    // False when the fetch failed (the error is reported).
    bool loadFullText(DMUI_CMessageData& item);
};

} // namespace orvane::app
