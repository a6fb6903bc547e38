#include "orvane/app/qt/ProgramIcon.h"

#include "orvane/app/qt/DMUI_C32BitTgaBitmap.h"

#include <QPixmap>

namespace orvane::app {

QIcon programIcon() {
    const DMUI_C32BitTgaBitmap picture(kProgramIconResource);
    if (picture.isNull()) {
        return {};
    }
    return QIcon(QPixmap::fromImage(picture.image()));
}

} // namespace orvane::app
