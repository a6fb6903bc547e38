#pragma once

#include "orvane/app/DMUI_COleDropSource.h"
#include "orvane/app/DragFileFolder.h"
#include "orvane/app/qt/DMUI_CLegendListCtrl.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QDrag;

namespace orvane::app {

class DMUI_COvPersonDoc;

// Runs the drags out of the legend lists: builds the drag's data (the
// person document holds the nouns), runs the drag with copy and move
// allowed, and shows the drag picture while the pointer is inside the main
// frame and far enough sideways. The person files of a drag stay until the
// next drag or the end of the program.
class NounDragSource {
public:
    // frame: the main frame's window, whose rectangle bounds the picture.
    NounDragSource(DMUI_COvPersonDoc& document, QWidget* frame);
    ~NounDragSource();
    NounDragSource(const NounDragSource&) = delete;
    NounDragSource& operator=(const NounDragSource&) = delete;

    // What a list widget calls when a drag of its selection starts.
    DMUI_CLegendListCtrl::DragHandler handlerFor(QWidget* list);
    void startDrag(QWidget* list, const NounVector& nouns, const QPixmap& picture, QPoint hotSpot);

    // Runs the drag and returns when it ends; the default is QDrag::exec.
    using DragRunner = std::function<Qt::DropAction(QDrag&)>;
    void setDragRunner(DragRunner runner) { runner_ = std::move(runner); }
    // Where the person files go; empty: the system's temporary folder.
    void setFileParent(std::filesystem::path parent) { fileParent_ = std::move(parent); }

    const DMUI_COleDropSource& dropSource() const { return dropSource_; }
    // The folder of the last drag's person files, null before any was asked for.
    const DragFileFolder* fileFolder() const { return folder_.get(); }
    // Moves the picture as the pointer is at pointer (screen coordinates).
    void followPointer(QPoint pointer);
    const QLabel& pictureWindow() const { return picture_; }

private:
    DragFileFolder* folder();

    DMUI_COvPersonDoc& document_;
    QPointer<QWidget> frame_;
    DMUI_COleDropSource dropSource_;
    std::unique_ptr<DragFileFolder> folder_;
    std::filesystem::path fileParent_;
    DragRunner runner_;
    QLabel picture_;
    QPoint hotSpot_;
    QTimer follow_;
};

} // namespace orvane::app
