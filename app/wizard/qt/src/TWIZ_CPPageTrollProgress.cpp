#include "orvane/wizard/qt/TWIZ_CPPageTrollProgress.h"

#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"
#include "orvane/wizard/qt/WizardPictures.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace orvane::wizard {

namespace {

constexpr int kProgressTitle = 57703;
constexpr int kTaskColumn = 57674;
constexpr int kProgressColumn = 57675;
constexpr int kRemainingColumn = 57676;
constexpr int kActionColumn = 57677;

} // namespace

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
        pollTimer_->start(firstPollInterval());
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
    if (model_.counted() && pollTimer_->interval() != pollInterval_.count()) {
        pollTimer_->setInterval(pollInterval_);
    }
}

std::chrono::milliseconds TWIZ_CPPageTrollProgress::firstPollInterval() const {
    // Until the server has counted what it gathers the page asks more often,
    // so that the first progress shows as soon as the server has it.
    constexpr int kFirstPollsPerInterval = 10;
    return std::max(pollInterval_ / kFirstPollsPerInterval, std::chrono::milliseconds(1));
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

} // namespace orvane::wizard
