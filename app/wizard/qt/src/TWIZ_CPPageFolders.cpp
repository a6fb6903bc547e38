#include "orvane/wizard/qt/TWIZ_CPPageFolders.h"

#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"
#include "orvane/wizard/qt/WizardPictures.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace orvane::wizard {

namespace {

constexpr int kFoldersTitle = 57699;
constexpr int kWaitForFolders = 57728;

} // namespace

TWIZ_CPPageFolders::TWIZ_CPPageFolders(TWIZ_CPropertySheet& sheet)
    : WizardPageBase(sheet), model_(sheet.model().foldersPage()), tree_(new QTreeWidget(this)),
      waiting_(new QPlainTextEdit(this)), summary_(new QLabel(this)),
      names_(new QPlainTextEdit(this)),
      selectAll_(new QPushButton(QStringLiteral("&Select All"), this)),
      clearAll_(new QPushButton(QStringLiteral("&Clear All"), this)), loadTimer_(new QTimer(this)),
      folderIcon_(folderIcon()) {
    setTitle(QStringLiteral("Select Email Folders"));
    setSubTitle(text(kFoldersTitle));
    tree_->setHeaderHidden(true);
    auto* lines = new TreeLinesStyle;
    lines->setParent(this);
    tree_->setStyle(lines);
    waiting_->setReadOnly(true);
    names_->setReadOnly(true);
    names_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summary_->setWordWrap(true);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The summary and the list of names keep their room whatever they show,
    // so nothing beside or below them moves when the selection changes.
    const int line = summary_->fontMetrics().lineSpacing();
    summary_->setFixedHeight(2 * line);
    names_->setFixedHeight(4 * line + 2 * names_->frameWidth() +
                           static_cast<int>(2 * names_->document()->documentMargin()));
    QSizePolicy kept = names_->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    names_->setSizePolicy(kept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(tree_, 0, 0, 5, 1);
    layout->addWidget(waiting_, 0, 0, 5, 1);
    layout->addWidget(
        wrapped(QStringLiteral("Choose which folders you want Orvane to watch, including the "
                               "subfolders. Orvane will index all of the email in the folders you "
                               "select. Depending on the number of messages involved, this may "
                               "take some time."),
                this),
        0, 1, 1, 2);
    layout->addWidget(summary_, 1, 1, 1, 2);
    layout->addWidget(names_, 2, 1, 1, 2);
    layout->setRowStretch(3, 1);
    layout->addWidget(selectAll_, 4, 1, Qt::AlignRight);
    layout->addWidget(clearAll_, 4, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    loadTimer_->setSingleShot(true);
    loadTimer_->setInterval(500);
    connect(loadTimer_, &QTimer::timeout, this, &TWIZ_CPPageFolders::loadFolders);
    connect(tree_, &QTreeWidget::itemChanged, this, &TWIZ_CPPageFolders::itemChanged);
    connect(tree_, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { folderOpened(item, true); });
    connect(tree_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { folderOpened(item, false); });
    connect(selectAll_, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(clearAll_, &QPushButton::clicked, this, [this] { tickAll(false); });
    names_->hide();
}

void TWIZ_CPPageFolders::activate() {
    setButtons(kNoButtons);
    filling_ = true;
    tree_->clear();
    items_.clear();
    filling_ = false;
    if (!model_.activate()) {
        return;
    }
    waiting_->setPlainText(text(kWaitForFolders));
    waiting_->show();
    tree_->hide();
    selectAll_->setEnabled(false);
    clearAll_->setEnabled(false);
    setCursor(Qt::WaitCursor);
    showSummary();
    loadTimer_->start();
}

void TWIZ_CPPageFolders::loadFolders() {
    loadTimer_->stop();
    if (!model_.load()) {
        return;
    }
    filling_ = true;
    const std::vector<EmailFolder>& folders = model_.folders();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const EmailFolder& folder = folders[i];
        auto* item = folder.parent < 0 ? new QTreeWidgetItem(tree_)
                                       : new QTreeWidgetItem(items_[folder.parent]);
        item->setText(0, qt(folder.record.name));
        item->setIcon(0, folderIcon_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        items_.push_back(item);
    }
    showTicks();
    for (int open : model_.expandedFolders()) {
        items_[open]->setExpanded(true);
    }
    if (tree_->topLevelItemCount() > 0) {
        tree_->setCurrentItem(tree_->topLevelItem(0));
    }
    filling_ = false;
    tree_->show();
    waiting_->hide();
    selectAll_->setEnabled(true);
    clearAll_->setEnabled(true);
    tree_->setFocus();
    unsetCursor();
    showSummary();
}

void TWIZ_CPPageFolders::showTicks() {
    const bool wasFilling = filling_;
    filling_ = true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_[i]->setCheckState(0, model_.folders()[i].selected ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = wasFilling;
}

void TWIZ_CPPageFolders::itemChanged(QTreeWidgetItem* item) {
    if (filling_) {
        return;
    }
    model_.tickByUser(item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
    showTicks();
    showSummary();
}

void TWIZ_CPPageFolders::folderOpened(QTreeWidgetItem* item, bool open) {
    // The tree emptied and filled again on each visit is not the user's.
    if (!filling_) {
        model_.setExpanded(item->data(0, Qt::UserRole).toInt(), open);
    }
}

void TWIZ_CPPageFolders::tickAll(bool ticked) {
    model_.tickAll(ticked);
    showTicks();
    showSummary();
}

void TWIZ_CPPageFolders::showSummary() {
    const FolderSummary summary = model_.summary();
    summary_->setText(qt(summary.text));
    names_->setPlainText(qt(summary.names));
    names_->setVisible(summary.kind == FolderSummary::Kind::kSeveral);
    setButtons(model_.buttons());
}

bool TWIZ_CPPageFolders::validatePage() {
    model_.next();
    return true;
}

} // namespace orvane::wizard
