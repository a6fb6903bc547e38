#pragma once

#include "orvane/app/IconSource.h"
#include "orvane/app/RowPaint.h"

#include <QIcon>
#include <QPixmap>
#include <vector>

namespace orvane::app {

// The pictures the legend lists draw: the noun icons of the icon cache (the
// desktop's file-type icons from the MIME database and icon theme, and the
// built-in pictures), the message list's icon and indicators, and the
// person picture. The built-in pictures are drawn here, so no image file
// is needed.
class ListImages : public IconSource {
public:
    ListImages();

    void appendBuiltIn(BuiltInIcon icon) override;
    bool appendFileTypeIcon(std::u16string_view extension) override;
    void clear() override { nounIcons_.clear(); }

    // A null pixmap when the index names no image.
    QPixmap image(IconList list, int index) const;

private:
    std::vector<QPixmap> nounIcons_;
    std::vector<QPixmap> messageImages_;
    QPixmap person_;
};

} // namespace orvane::app
