#include "orvane/app/qt/NounDragSource.h"

#include "orvane/app/DMUI_COleDataSource.h"
#include "orvane/app/DMUI_COvPersonDoc.h"
#include "orvane/app/qt/NounMimeData.h"
#include "orvane/app/qt/X11Window.h"

#include <QCursor>
#include <QDrag>

namespace orvane::app {
namespace {

// How often the picture follows the pointer during a drag.
constexpr int kFollowIntervalMs = 15;

Qt::DropAction runDrag(QDrag& drag) {
    return drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

} // namespace

NounDragSource::NounDragSource(DMUI_COvPersonDoc& document, QWidget* frame)
    : document_(document), frame_(frame), runner_(runDrag),
      picture_(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                            Qt::WindowDoesNotAcceptFocus) {
    picture_.setAttribute(Qt::WA_ShowWithoutActivating);
    follow_.setInterval(kFollowIntervalMs);
    QObject::connect(&follow_, &QTimer::timeout, [this] { followPointer(QCursor::pos()); });
}

NounDragSource::~NounDragSource() = default;

DMUI_CLegendListCtrl::DragHandler NounDragSource::handlerFor(QWidget* list) {
    QPointer<QWidget> guarded(list);
    return [this, guarded](const NounVector& nouns, const QPixmap& picture, QPoint hotSpot) {
        startDrag(guarded, nouns, picture, hotSpot);
    };
}

DragFileFolder* NounDragSource::folder() {
    if (!folder_) {
        vestrel::BaseError* error = nullptr;
        folder_ = DragFileFolder::create(error, fileParent_);
        if (error != nullptr) {
            error->report();
        }
    }
    return folder_.get();
}

void NounDragSource::startDrag(QWidget* list, const NounVector& nouns, const QPixmap& picture,
                               QPoint hotSpot) {
    // The files of the drag before are no longer needed.
    folder_.reset();
    auto source = std::make_shared<DMUI_COleDataSource>(nouns, true, document_);
    auto* data = new NounMimeData(source, [this] { return folder(); });
    QDrag drag(list);
    drag.setMimeData(data);

    picture_.setPixmap(picture);
    picture_.resize(picture.size());
    hotSpot_ = hotSpot;
    dropSource_.start(Point{QCursor::pos().x(), QCursor::pos().y()});
    follow_.start();
    runner_(drag);
    follow_.stop();
    picture_.hide();
}

void NounDragSource::followPointer(QPoint pointer) {
    Rect frame;
    if (frame_ != nullptr) {
        const QRect r = frame_->frameGeometry();
        frame = Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    switch (dropSource_.giveFeedback(Point{pointer.x(), pointer.y()}, frame)) {
    case DMUI_COleDropSource::ImageChange::enter:
        picture_.move(pointer - hotSpot_);
        picture_.show();
        // The picture lies under the pointer: the drop must go to the
        // window under it. Its X window is made anew when first shown.
        x11PassDragsThrough(picture_);
        break;
    case DMUI_COleDropSource::ImageChange::move:
        picture_.move(pointer - hotSpot_);
        break;
    case DMUI_COleDropSource::ImageChange::leave:
        picture_.hide();
        break;
    case DMUI_COleDropSource::ImageChange::none:
        break;
    }
}

} // namespace orvane::app
