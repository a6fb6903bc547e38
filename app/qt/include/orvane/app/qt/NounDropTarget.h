#pragma once

#include "orvane/app/DMUI_COleDropTarget.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>

namespace orvane::app {

class DMUI_COvPersonDoc;

// Takes drags of nouns on the recent-noun combo (the combo owns it): a
// drag of exactly one noun may be dropped there and becomes the active
// noun; anything else is refused, and a drop of foreign data beeps. Legend
// lists may be added: they take no nouns. Files dragged from another
// program onto either go to the file drop, once it is set.
class NounDropTarget : public QObject {
    Q_OBJECT
public:
    // Watches combo and its children (the combo's line edit would otherwise
    // take dropped text).
    NounDropTarget(DMUI_COvPersonDoc& document, QWidget* combo);

    void addList(QWidget* list);
    // Opens the local files dropped on the combo or a list.
    void setFileDrop(std::function<void(const QStringList&)> drop) { fileDrop_ = std::move(drop); }
    // The beep of a refused drop; QApplication::beep by default.
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }
    DMUI_COleDropTarget& target() { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    bool isCombo(QObject* watched) const;

    std::function<void()> beep_;
    std::function<void(const QStringList&)> fileDrop_;
    DMUI_COleDropTarget target_;
    QPointer<QWidget> combo_;
};

} // namespace orvane::app
