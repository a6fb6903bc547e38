#pragma once

// The wizard's pictures from the program's resources: the folder images of
// the tree, the task rows' state images and the side picture of the
// introduction and the conclusion, each also sharp on a screen of twice
// the pixel density.

#include <QIcon>
#include <QImage>
#include <QProxyStyle>

namespace orvane::wizard {

// A closed folder, with the open one as the icon's "on" state, which item
// views use for an expanded item.
QIcon folderIcon();
// The image of a task row in the given state (1 running, 2 completed);
// states without an image give a null icon.
QIcon taskStateIcon(int state);
// The side picture at full resolution, to be cut to any height.
QImage sidePicture();
// The side picture at its own size (164 by 314) for a screen of the given
// pixel ratio.
QPixmap sidePixmap(qreal ratio);
// Draws the side picture over the rectangle, filling its height and cut
// at the sides.
void paintSidePicture(QPainter& painter, const QRect& rect);

// The look of the application with tree lines and the boxes that open and
// close a branch.
class TreeLinesStyle : public QProxyStyle {
public:
    TreeLinesStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    QStyle* lines_;
};

} // namespace orvane::wizard
