#include "orvane/app/qt/NounDropTarget.h"

#include "orvane/app/qt/DroppedFiles.h"
#include "orvane/app/qt/NounMimeData.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QWidget>

namespace orvane::app {
namespace {

Qt::DropAction toAction(DropEffect effect) {
    switch (effect) {
    case DropEffect::copy:
        return Qt::CopyAction;
    case DropEffect::move:
        return Qt::MoveAction;
    case DropEffect::none:
        break;
    }
    return Qt::IgnoreAction;
}

std::optional<std::string_view> asView(const std::optional<QByteArray>& payload) {
    if (!payload) {
        return std::nullopt;
    }
    return std::string_view(payload->constData(), static_cast<std::size_t>(payload->size()));
}

// Shows the effect as the cursor: accepted with it, or refused.
void answer(QDropEvent* event, DropEffect effect) {
    if (effect == DropEffect::none) {
        event->ignore();
        return;
    }
    event->setDropAction(toAction(effect));
    event->accept();
}

} // namespace

NounDropTarget::NounDropTarget(DMUI_COvPersonDoc& document, QWidget* combo)
    : QObject(combo), beep_([] { QApplication::beep(); }), target_(document,
                                                                   [this] {
                                                                       if (beep_) {
                                                                           beep_();
                                                                       }
                                                                   }),
      combo_(combo) {
    watch(combo);
    for (QWidget* child : combo->findChildren<QWidget*>()) {
        watch(child);
    }
}

void NounDropTarget::addList(QWidget* list) {
    watch(list);
}

void NounDropTarget::watch(QWidget* widget) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool NounDropTarget::isCombo(QObject* watched) const {
    for (QObject* o = watched; o != nullptr; o = o->parent()) {
        if (o == combo_) {
            return true;
        }
    }
    return false;
}

bool NounDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    case QEvent::DragLeave:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
    auto* drag = static_cast<QDropEvent*>(event);
    // Files are opened wherever they are dropped on the window.
    if (fileDrop_ && carriesFiles(drag->mimeData())) {
        const QStringList files = takeDroppedFiles(drag);
        if (event->type() == QEvent::Drop && !files.isEmpty()) {
            fileDrop_(files);
        }
        return true;
    }
    const bool overCombo = isCombo(watched);
    if (event->type() == QEvent::DragEnter) {
        answer(drag, target_.dragEnter(overCombo, drag->modifiers().testFlag(Qt::ControlModifier)));
        return true;
    }
    const auto payload = nounPayload(drag->mimeData());
    if (event->type() == QEvent::DragMove) {
        answer(drag, target_.dragOver(overCombo, asView(payload)));
        return true;
    }
    answer(drag, target_.drop(overCombo, asView(payload)) ? DropEffect::move : DropEffect::none);
    return true;
}

} // namespace orvane::app
