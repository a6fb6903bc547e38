#include "orvane/app/qt/DMUI_CDocumentCombo.h"

#include "orvane/app/ComboFrame.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/TextFitter.h"
#include "orvane/app/qt/ListImages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace orvane::app {
namespace {

QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// List rows: the noun's icon, then its name.
class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(DMUI_CDocumentCombo& combo)
        : QStyledItemDelegate(&combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), DMUI_CDocumentCombo::kItemHeight + 3};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        painter->fillRect(option.rect, selected && enabled ? palette.highlight() : palette.base());
        int x = option.rect.left() + 1;
        const int row = index.row();
        const DocumentComboModel& history = combo_.history();
        if (row >= 0 && row < history.count()) {
            const QPixmap icon = combo_.iconFor(history.nounAt(row));
            if (!icon.isNull()) {
                x += DMUI_CDocumentCombo::kMargin;
                painter->drawPixmap(x, option.rect.top() + 1, icon);
                x += DMUI_CDocumentCombo::kMargin + DMUI_CIconCache::kIconWidth;
            }
        }
        painter->setPen(!enabled   ? palette.color(QPalette::Disabled, QPalette::Text)
                        : selected ? palette.color(QPalette::HighlightedText)
                                   : palette.color(QPalette::Text));
        const QRect text(x, option.rect.top(), option.rect.right() - x, option.rect.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
    }

private:
    DMUI_CDocumentCombo& combo_;
};

} // namespace

DMUI_CDocumentCombo::DMUI_CDocumentCombo(ComboFrame& frame, QWidget* frameWindow, QWidget* parent)
    : QComboBox(parent), history_(frame), frameWindow_(frameWindow) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(DocumentComboModel::kHistoryLimit);
    setObjectName(QStringLiteral("DMUI_CDocumentCombo"));
    connect(this, &QComboBox::activated, this, &DMUI_CDocumentCombo::entryChosen);
    // The combo is its edit field's focus proxy, so a typed key reaches the
    // combo first; a key sent to the edit field itself is caught here too.
    lineEdit()->installEventFilter(this);
}

void DMUI_CDocumentCombo::initialize() {
    setItemDelegate(new EntryDelegate(*this));
    // The shown noun's icon left of the edit field's text.
    iconAction_ = lineEdit()->addAction(QIcon(), QLineEdit::LeadingPosition);
}

bool DMUI_CDocumentCombo::loadHistory() {
    const bool loaded = history_.loadHistory();
    showHistory();
    return loaded;
}

bool DMUI_CDocumentCombo::saveHistory() {
    return history_.saveHistory();
}

void DMUI_CDocumentCombo::setCurrentNoun(BaseNoun* noun, bool remember) {
    history_.setCurrentNoun(noun, remember);
    showHistory();
}

void DMUI_CDocumentCombo::createFromText() {
    const QString text = currentText();
    history_.createFromText(text.toStdU16String());
    showHistory();
    if (frameWindow_ != nullptr) {
        frameWindow_->setFocus();
    }
}

namespace {

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

bool DMUI_CDocumentCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && isEnter(event)) {
        createFromText();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void DMUI_CDocumentCombo::keyPressEvent(QKeyEvent* event) {
    // Enter makes a noun of the typed name; with the list open it picks the
    // highlighted entry as the list itself decides.
    if (isEnter(event) && (view() == nullptr || !view()->isVisible())) {
        event->accept();
        createFromText();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DMUI_CDocumentCombo::entryChosen(int index) {
    history_.chooseEntry(index);
    showHistory();
    if (frameWindow_ != nullptr) {
        frameWindow_->setFocus();
    }
}

void DMUI_CDocumentCombo::showHistory() {
    const QSignalBlocker blocker(this);
    clear();
    // A name is whatever the item's sender or author made it: the box shows
    // no more of it than a row would.
    for (int i = 0; i < history_.count(); ++i) {
        addItem(toQString(shownPart(history_.nounAt(i)->getName())));
    }
    setCurrentIndex(history_.selected());
    setEditText(toQString(shownPart(history_.editText())));
    // A name longer than the field is shown from its beginning, where a
    // person reads it; the field would otherwise keep the cursor, and the
    // view, at its end.
    lineEdit()->setCursorPosition(0);
    if (iconAction_ != nullptr) {
        const QPixmap icon = iconFor(history_.shownNoun());
        iconAction_->setIcon(icon.isNull() ? QIcon() : QIcon(icon));
        iconAction_->setVisible(!icon.isNull());
    }
}

bool DMUI_CDocumentCombo::comboHasFocus() const {
    return lineEdit()->hasFocus();
}

bool DMUI_CDocumentCombo::comboHasSelection() const {
    return comboHasFocus() && lineEdit()->hasSelectedText();
}

void DMUI_CDocumentCombo::cutText() {
    lineEdit()->cut();
}
void DMUI_CDocumentCombo::copyText() {
    lineEdit()->copy();
}
void DMUI_CDocumentCombo::pasteText() {
    lineEdit()->paste();
}

QPixmap DMUI_CDocumentCombo::iconFor(const BaseNoun* noun) const {
    DMUI_CIconCache& cache = DMUI_CIconCache::shared();
    // The program's icon source is the list images; tests may give none.
    const auto* images = dynamic_cast<const ListImages*>(cache.iconSource());
    if (noun == nullptr || images == nullptr) {
        return {};
    }
    const int index = cache.iconIndexForNoun(noun);
    return index < 0 ? QPixmap() : images->image(IconList::noun, index);
}

} // namespace orvane::app
