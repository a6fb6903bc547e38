#pragma once

#include <QString>
#include <initializer_list>

class QImage;
class QWidget;

namespace orvane::app::testing {

// Grabs the widget (QWidget::grab) into <build folder>/screenshots/<name>.png
// so a person can look at what a test saw; answers the file's path, empty
// when it could not be written.
QString saveScreenshot(QWidget& widget, const QString& name);

// The screen as a user sees it with these top-level windows on it, each at
// its place, in the screen's device pixels; the name gets "-1x", "-2x", ...
// from the screen's device pixel ratio (QT_SCALE_FACTOR).
QString saveScreenScreenshot(std::initializer_list<QWidget*> windows, const QString& name);

// The whole screen of a real display as its server shows it, the window
// manager's frames and stacking included; the picture is answered too.
QImage saveDisplayScreenshot(const QString& name);

} // namespace orvane::app::testing
