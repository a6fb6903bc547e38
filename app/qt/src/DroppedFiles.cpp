#include "orvane/app/qt/DroppedFiles.h"

#include "orvane/app/qt/NounMimeData.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace orvane::app {

bool carriesFiles(const QMimeData* data) {
    return data != nullptr && !nounPayload(data) && data->hasUrls();
}

QStringList takeDroppedFiles(QDropEvent* event) {
    QStringList files;
    const QMimeData* data = event->mimeData();
    if (carriesFiles(data) && event->possibleActions().testFlag(Qt::CopyAction)) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                files.append(url.toLocalFile());
            }
        }
    }
    if (files.isEmpty()) {
        event->ignore();
        return files;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return files;
}

} // namespace orvane::app
