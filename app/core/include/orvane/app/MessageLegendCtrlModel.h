#pragma once

#include "orvane/app/DMUI_CMessageData.h"
#include "orvane/app/LegendKindCtrlModel.h"

namespace orvane::app {

// The message pane's list: rows of four lines (icon, subject, sender and
// date, then up to three lines of the message's text). The indicator below
// the icon expands a row to its whole text, fetching the full text from the
// server once when the digest does not hold it all. Columns: 0 icon,
// 1 subject, 2 from, 3 date.
class MessageLegendCtrlModel : public LegendKindCtrlModel<DMUI_CMessageData> {
public:
    // From this size on the digest is not the whole text.
    static constexpr int kDigestSize = 254;
    // The indicator images.
    static constexpr int kMessageImage = 0;
    static constexpr int kMoreTextImage = 1;
    static constexpr int kExpandedImage = 2;

    MessageLegendCtrlModel();

    // Rows as high as their text.
    void updateItemHeight(int dataIndex) override;
    int drawListItem(Rect& rect, int dataIndex, bool selected, bool full, RowPaint& paint) override;
    // The indicator click.
    void buttonUp(Point p) override;
    void doubleClick(Point p) override;

    bool hasPreviewSelection() const;
    void copyPreviewSelection() const;

    int indicatorOffset = 30;

private:
    bool takesNoun(const BaseNoun& noun) const override;
    std::vector<std::u16string> cellTexts(const DMUI_CMessageData& item) const override;
    int compareKind(int key, const DMUI_CMessageData& first, const DMUI_CMessageData& second,
                    int dataIndexA, int dataIndexB) const override;
    // The preview cut to rect; sets truncated when the row cannot show all.
    void fitPreview(DMUI_CMessageData& item, Rect rect) const;
    // False when the fetch failed (the error is reported).
    bool loadFullText(DMUI_CMessageData& item);
};

} // namespace orvane::app
