#include "orvane/wizard/qt/WizardPages.h"

#include "orvane/app/ProgramStrings.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"
#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"
#include "orvane/wizard/qt/WizardPictures.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvane::wizard {
namespace {

constexpr int kProfileTitle = 57698;
constexpr int kFoldersTitle = 57699;
constexpr int kStartTitle = 57700;
constexpr int kProgressTitle = 57703;
constexpr int kWaitForFolders = 57728;
constexpr int kTaskColumn = 57674;
constexpr int kProgressColumn = 57675;
constexpr int kRemainingColumn = 57676;
constexpr int kActionColumn = 57677;

QString text(int id) {
    return QString::fromStdU16String(app::loadString(id));
}

QString qt(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

QLabel* wrapped(const QString& s, QWidget* parent) {
    auto* label = new QLabel(s, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* bold(const QString& s, QWidget* parent) {
    QLabel* label = wrapped(s, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

void WizardPageBase::setButtons(int buttons) {
    buttons_ = buttons;
    emit completeChanged();
    if (wizard() != nullptr && wizard()->currentPage() == this) {
        sheet_.setWizardButtons(buttons);
    }
}

TWIZ_CPPageIntro::TWIZ_CPPageIntro(TWIZ_CPropertySheet& sheet) : WizardPageBase(sheet) {
    // Without a title the page has no header, like an exterior page.
    setWindowTitle(QStringLiteral("Introduction"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bold(QStringLiteral("Welcome to the Orvane Setup Wizard. "), this));
    layout->addWidget(wrapped(
        QStringLiteral("This application will help you set up Orvane on your computer."), this));
    layout->addStretch();
    layout->addWidget(wrapped(QStringLiteral("Click the Next button below to begin."), this));
}

void TWIZ_CPPageIntro::activate() {
    setButtons(kNextButton);
    app::DMUI_CSplashScreen::hideSplashScreen();
}

TWIZ_CPPageProfile::TWIZ_CPPageProfile(TWIZ_CPropertySheet& sheet)
    : WizardPageBase(sheet), combo_(new QComboBox(this)) {
    setTitle(QStringLiteral("Choose a Profile"));
    setSubTitle(text(kProfileTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(
        QStringLiteral("Email programs allow several people to share the application, each has a "
                       "separate profile. Orvane needs to know which profile you are using."),
        this));
    layout->addWidget(wrapped(
        QStringLiteral("Orvane will watch email folders only from the profile you select."), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Select email profile:"), this));
    row->addWidget(combo_, 1);
    layout->addLayout(row);
    layout->addStretch();
    layout->addWidget(wrapped(
        QStringLiteral("After you have completed this step, clicked the Next button below."),
        this));
    ProfilePageModel& model = sheet.model().profilePage();
    for (const std::u16string& name : model.entries()) {
        combo_->addItem(qt(name));
    }
    combo_->setCurrentIndex(model.preselected());
    connect(combo_, &QComboBox::currentIndexChanged, this, &TWIZ_CPPageProfile::selectionChanged);
}

void TWIZ_CPPageProfile::selectionChanged() {
    setButtons(ProfilePageModel::buttons(combo_->currentIndex()));
}

void TWIZ_CPPageProfile::activate() {
    selectionChanged();
}

bool TWIZ_CPPageProfile::validatePage() {
    sheet_.model().profilePage().next(combo_->currentIndex());
    return true;
}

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
    for (int top : model_.expandedTopLevel()) {
        items_[top]->setExpanded(true);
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
    model_.setTicked(item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
    showSummary();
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

TWIZ_CPPageStartTroll::TWIZ_CPPageStartTroll(TWIZ_CPropertySheet& sheet) : WizardPageBase(sheet) {
    setTitle(QStringLiteral("Start Gathering Data"));
    setSubTitle(text(kStartTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(
        QStringLiteral("Orvane needs this information to work properly. Please allow Orvane to "
                       "finish gathering data. (You can decrease the time by reducing the number "
                       "of folders Orvane watches.)"),
        this));
    layout->addWidget(wrapped(QStringLiteral("This process may take some time. However, it occurs "
                                             "only the first time you launch Orvane."),
                              this));
    layout->addStretch();
    layout->addWidget(wrapped(
        QStringLiteral("When you are ready to proceed, clicked the next button below."), this));
}

void TWIZ_CPPageStartTroll::activate() {
    setButtons(kBackButton | kNextButton);
}

TWIZ_CPPageTrollProgress::TWIZ_CPPageTrollProgress(TWIZ_CPropertySheet& sheet,
                                                   std::chrono::milliseconds pollInterval)
    : WizardPageBase(sheet), model_(sheet.model().progressPage()), summary_(new QLabel(this)),
      overall_(new QProgressBar(this)), list_(new QTreeWidget(this)),
      stop_(new QPushButton(QStringLiteral("&Stop"), this)), pollTimer_(new QTimer(this)),
      pollInterval_(pollInterval) {
    setTitle(QStringLiteral("Gathering Data"));
    setSubTitle(text(kProgressTitle));
    overall_->setRange(0, 100);
    overall_->setTextVisible(false);
    list_->setRootIsDecorated(false);
    list_->setColumnCount(4);
    list_->setHeaderLabels(
        {text(kTaskColumn), text(kProgressColumn), text(kRemainingColumn), text(kActionColumn)});
    list_->header()->resizeSection(0, 138);
    list_->header()->resizeSection(1, 58);
    list_->header()->resizeSection(2, 90);
    list_->header()->setSectionsClickable(false);
    auto* layout = new QGridLayout(this);
    layout->addWidget(summary_, 0, 0);
    layout->addWidget(overall_, 1, 0);
    layout->addWidget(stop_, 1, 1);
    layout->addWidget(list_, 2, 0, 1, 2);
    stop_->setDefault(true);
    connect(stop_, &QPushButton::clicked, this, [this] {
        model_.stop();
        refresh();
    });
    connect(pollTimer_, &QTimer::timeout, this, &TWIZ_CPPageTrollProgress::poll);
}

void TWIZ_CPPageTrollProgress::activate() {
    // The timer runs from the first visit until the wizard goes, whichever
    // page is shown.
    if (!pollTimer_->isActive()) {
        pollTimer_->start(pollInterval_);
    }
    setCursor(Qt::WaitCursor);
    model_.activate();
    overall_->setValue(0);
    list_->clear();
    unsetCursor();
    refresh();
}

void TWIZ_CPPageTrollProgress::poll() {
    model_.poll();
    refresh();
}

void TWIZ_CPPageTrollProgress::refresh() {
    const std::vector<SyncTask>& tasks = model_.tasks();
    while (list_->topLevelItemCount() > static_cast<int>(tasks.size())) {
        delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
    }
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const SyncTask& task = tasks[i];
        QTreeWidgetItem* row = list_->topLevelItem(static_cast<int>(i));
        if (row == nullptr) {
            row = new QTreeWidgetItem(list_);
        }
        row->setIcon(0, taskStateIcon(static_cast<int>(task.state)));
        row->setText(0, qt(task.taskName));
        row->setText(2, qt(task.remainingText));
        row->setText(3, qt(task.actionText));
        showBar(row, task);
    }
    summary_->setText(qt(model_.summaryText()));
    overall_->setValue(model_.overallPercent());
    stop_->setEnabled(model_.stopEnabled());
    if (wizard() != nullptr && wizard()->currentPage() == this) {
        if (QAbstractButton* cancel = wizard()->button(QWizard::CancelButton)) {
            cancel->setEnabled(model_.cancelEnabled());
        }
    }
    setButtons(model_.buttons());
}

void TWIZ_CPPageTrollProgress::showBar(QTreeWidgetItem* row, const SyncTask& task) {
    // Only a running row has a bar. The list shows every cell widget again
    // whenever it lays itself out, so a finished row's bar goes instead of
    // being hidden.
    auto* bar = qobject_cast<QProgressBar*>(list_->itemWidget(row, 1));
    if (task.state != TaskState::kRunning) {
        if (bar != nullptr) {
            list_->removeItemWidget(row, 1);
        }
        return;
    }
    if (bar == nullptr) {
        bar = new QProgressBar(list_);
        bar->setRange(0, 100);
        bar->setTextVisible(false);
        list_->setItemWidget(row, 1, bar);
    }
    bar->setValue(task.barPercent);
}

TWIZ_CPPageDone::TWIZ_CPPageDone(TWIZ_CPropertySheet& sheet) : WizardPageBase(sheet) {
    setWindowTitle(QStringLiteral("Conclusion"));
    setFinalPage(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bold(QStringLiteral("You are ready to use Orvane."), this));
    layout->addStretch();
}

void TWIZ_CPPageDone::activate() {
    setButtons(kFinishButton);
}

} // namespace orvane::wizard
