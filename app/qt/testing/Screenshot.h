#pragma once

#include <QString>

class QWidget;

namespace orvane::app::testing {

// Grabs the widget (QWidget::grab) into <build folder>/screenshots/<name>.png
// so a person can look at what a test saw; answers the file's path, empty
// when it could not be written.
QString saveScreenshot(QWidget& widget, const QString& name);

} // namespace orvane::app::testing
