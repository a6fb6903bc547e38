#pragma once

#include "orvane/app/ComboFrame.h"
#include "orvane/app/DocumentComboModel.h"

#include <QComboBox>

namespace orvane::app {

class ListImages;

// The toolbar's recent-noun combo: an editable drop-down that shows the
// noun whose legend is displayed, with its icon left of the edit field, and
// the history of nouns that had related data. Choosing an entry makes its
// noun active again; Enter in the edit field makes a new noun of the shown
// legend's kind from the typed name.
class DMUI_CDocumentCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kControlId = 1024;
    static constexpr int kItemHeight = 15;
    static constexpr int kMargin = 2;

    // frameWindow gets the keyboard focus after a choice or Enter.
    DMUI_CDocumentCombo(ComboFrame& frame, QWidget* frameWindow, QWidget* parent = nullptr);

    // List rows of 18 pixels; the icons come from the program's icon cache.
    void initialize();
    bool loadHistory();
    bool saveHistory();
    void setCurrentNoun(BaseNoun* noun, bool remember);
    int findNoun(const BaseNoun* noun) const { return history_.findNoun(noun); }
    void createFromText();

    // The focus is in the edit field, and it has selected text.
    bool comboHasFocus() const;
    bool comboHasSelection() const;
    void cutText();
    void copyText();
    void pasteText();

    const DocumentComboModel& history() const { return history_; }
    // The icon of a noun, null when the icon cache has none.
    QPixmap iconFor(const BaseNoun* noun) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Puts the history's entries, selection and edit text into the widget.
    void showHistory();
    void entryChosen(int index);

    DocumentComboModel history_;
    QWidget* frameWindow_;
    QAction* iconAction_ = nullptr;
};

} // namespace orvane::app
