#pragma once

#include "orvane/app/DMUI_COleDataSource.h"
#include "orvane/app/DragFileFolder.h"

#include <QMimeData>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace orvane::app {

// The data of a drag of nouns: the program's format and the names as plain
// text at once; for a drag that starts with a person also a URI list of
// person files, written only when a receiver asks for it.
class NounMimeData : public QMimeData {
    Q_OBJECT
public:
    // The folder for the person files, made on the first request for them.
    using FolderSource = std::function<DragFileFolder*()>;

    NounMimeData(std::shared_ptr<DMUI_COleDataSource> source, FolderSource folder);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    const DMUI_COleDataSource& source() const { return *source_; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    // The person files, each written once; empty when any cannot be written
    // (the error is reported).
    const QList<QUrl>& personFiles() const;

    std::shared_ptr<DMUI_COleDataSource> source_;
    FolderSource folder_;
    mutable std::optional<QList<QUrl>> files_;
};

// The program's format of a drag, or nullopt when it has none.
std::optional<QByteArray> nounPayload(const QMimeData* data);

} // namespace orvane::app
