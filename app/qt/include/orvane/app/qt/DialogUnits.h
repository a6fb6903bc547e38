#pragma once

#include <QFont>
#include <QRect>

class QDialog;

namespace orvane::app {

// Dialog templates give positions in dialog units: a quarter of the font's
// average character width across and an eighth of its height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int x(int units) const { return units * baseX_ / 4; }
    int y(int units) const { return units * baseY_ / 8; }
    QRect rect(int left, int top, int width, int height) const {
        return QRect(x(left), y(top), x(width), y(height));
    }

private:
    int baseX_;
    int baseY_;
};

// Gives a dialog the dialog font and a fixed frame with a caption and a
// close box, and answers its dialog units.
DialogUnits prepareDialog(QDialog& dialog);

} // namespace orvane::app
