#pragma once

#include "orvane/wizard/qt/WizardPageBase.h"

#include <chrono>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvane::wizard {

class ProgressPageModel;
struct SyncTask;

// The gathering page: each task (the mail crawl, the files) with its
// progress and estimate, polled while the page shows.
class TWIZ_CPPageTrollProgress : public WizardPageBase {
    Q_OBJECT
public:
    TWIZ_CPPageTrollProgress(TWIZ_CPropertySheet& sheet, std::chrono::milliseconds pollInterval);
    void activate() override;
    // One tick of the poll timer.
    void poll();

    QLabel* summary() const { return summary_; }
    QProgressBar* overall() const { return overall_; }
    QTreeWidget* list() const { return list_; }
    QPushButton* stopButton() const { return stop_; }
    QTimer* pollTimer() const { return pollTimer_; }

private:
    void refresh();
    std::chrono::milliseconds firstPollInterval() const;
    void showBar(QTreeWidgetItem* row, const SyncTask& task);

    ProgressPageModel& model_;
    QLabel* summary_;
    QProgressBar* overall_;
    QTreeWidget* list_;
    QPushButton* stop_;
    QTimer* pollTimer_;
    std::chrono::milliseconds pollInterval_;
};

} // namespace orvane::wizard
