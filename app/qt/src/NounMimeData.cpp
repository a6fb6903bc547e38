#include "orvane/app/qt/NounMimeData.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/LegendStrings.h"

namespace orvane::app {
namespace {

const QString kUriList = QStringLiteral("text/uri-list");

QString nounMimeType() {
    return QString::fromLatin1(kNounMimeType);
}

} // namespace

NounMimeData::NounMimeData(std::shared_ptr<DMUI_COleDataSource> source, FolderSource folder)
    : source_(std::move(source)), folder_(std::move(folder)) {
    if (source_->hasNounData()) {
        setData(nounMimeType(), QByteArray::fromStdString(source_->nounData()));
    }
    setText(QString::fromStdString(source_->namesText()));
}

QStringList NounMimeData::formats() const {
    QStringList all = QMimeData::formats();
    if (source_->fileCount() > 0) {
        all.append(kUriList);
    }
    return all;
}

bool NounMimeData::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

QVariant NounMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kUriList || source_->fileCount() == 0) {
        return QMimeData::retrieveData(mimeType, type);
    }
    const QList<QUrl>& files = personFiles();
    if (files.isEmpty()) {
        return {};
    }
    QVariantList urls;
    for (const QUrl& url : files) {
        urls.append(url);
    }
    return urls;
}

const QList<QUrl>& NounMimeData::personFiles() const {
    if (files_) {
        return *files_;
    }
    files_.emplace();
    DragFileFolder* folder = folder_ ? folder_() : nullptr;
    if (folder == nullptr) {
        return *files_;
    }
    for (std::size_t i = 0; i < source_->fileCount(); ++i) {
        std::string bytes;
        const auto name = source_->fileName(i);
        if (!name || source_->fileContents(i, bytes) != nullptr) {
            files_->clear();
            return *files_;
        }
        std::filesystem::path written;
        if (vestrel::BaseError* cause = folder->writeFile(i, *name, bytes, written)) {
            (new DMUI_CError(kErrorWritingFile, cause))->report();
            files_->clear();
            return *files_;
        }
        files_->append(QUrl::fromLocalFile(QString::fromStdString(written.string())));
    }
    return *files_;
}

std::optional<QByteArray> nounPayload(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(nounMimeType())) {
        return std::nullopt;
    }
    return data->data(nounMimeType());
}

} // namespace orvane::app
