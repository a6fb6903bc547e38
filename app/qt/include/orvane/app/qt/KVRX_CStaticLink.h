#pragma once

#include "orvane/app/qt/DesktopOpener.h"

#include <QColor>
#include <QLabel>

namespace orvane::app {

// A text that behaves as a hyperlink: underlined, blue until followed and
// purple afterwards, a hand cursor, and a click opens the target (or the
// text itself when no target is set) with the desktop. Only web and mail
// addresses are opened; anything else, like a failed open, beeps. A label
// that shows a picture instead of text keeps its ordinary look.
class KVRX_CStaticLink : public QLabel {
    Q_OBJECT
public:
    explicit KVRX_CStaticLink(QWidget* parent = nullptr);

    QString target;
    QColor unvisitedColour{0, 0, 255};
    QColor visitedColour{128, 0, 128};
    bool visited = false;

    void setOpener(DesktopOpener opener) { opener_ = std::move(opener); }
    // What a click does.
    void click();
    // Whether the label is drawn as a link (a text label).
    bool drawsAsLink() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopOpener opener_;
};

} // namespace orvane::app
