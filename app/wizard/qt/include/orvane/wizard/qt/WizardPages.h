#pragma once

// The wizard's pages. Each shows its model and sets the wizard buttons when
// it becomes active, on every visit (also when the user comes back).

#include "orvane/wizard/WizardHost.h"

#include <QIcon>
#include <QWizardPage>
#include <chrono>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvane::wizard {

class TWIZ_CPropertySheet;
class FoldersPageModel;
class ProfilePageModel;
class ProgressPageModel;
struct SyncTask;

class WizardPageBase : public QWizardPage {
    Q_OBJECT
public:
    explicit WizardPageBase(TWIZ_CPropertySheet& sheet) : sheet_(sheet) {}
    // Runs each time the page becomes the current one.
    virtual void activate() = 0;
    bool isComplete() const override { return (buttons_ & (kNextButton | kFinishButton)) != 0; }

protected:
    void setButtons(int buttons);
    TWIZ_CPropertySheet& sheet_;

private:
    int buttons_ = 0;
};

class TWIZ_CPPageIntro : public WizardPageBase {
    Q_OBJECT
public:
    explicit TWIZ_CPPageIntro(TWIZ_CPropertySheet& sheet);
    void activate() override;
};

class TWIZ_CPPageProfile : public WizardPageBase {
    Q_OBJECT
public:
    explicit TWIZ_CPPageProfile(TWIZ_CPropertySheet& sheet);
    void activate() override;
    bool validatePage() override;
    QComboBox* combo() const { return combo_; }

private:
    void selectionChanged();
    QComboBox* combo_;
};

class TWIZ_CPPageFolders : public WizardPageBase {
    Q_OBJECT
public:
    explicit TWIZ_CPPageFolders(TWIZ_CPropertySheet& sheet);
    void activate() override;
    bool validatePage() override;
    // What the half-second timer does after activation.
    void loadFolders();

    QTreeWidget* tree() const { return tree_; }
    QLabel* summary() const { return summary_; }
    QPlainTextEdit* names() const { return names_; }
    QPushButton* selectAll() const { return selectAll_; }
    QPushButton* clearAll() const { return clearAll_; }

private:
    void itemChanged(QTreeWidgetItem* item);
    void tickAll(bool ticked);
    void showTicks();
    void showSummary();

    FoldersPageModel& model_;
    QTreeWidget* tree_;
    QPlainTextEdit* waiting_;
    QLabel* summary_;
    QPlainTextEdit* names_;
    QPushButton* selectAll_;
    QPushButton* clearAll_;
    QTimer* loadTimer_;
    QIcon folderIcon_;
    std::vector<QTreeWidgetItem*> items_;
    bool filling_ = false;
};

class TWIZ_CPPageStartTroll : public WizardPageBase {
    Q_OBJECT
public:
    explicit TWIZ_CPPageStartTroll(TWIZ_CPropertySheet& sheet);
    void activate() override;
};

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
    void showBar(QTreeWidgetItem* row, const SyncTask& task);

    ProgressPageModel& model_;
    QLabel* summary_;
    QProgressBar* overall_;
    QTreeWidget* list_;
    QPushButton* stop_;
    QTimer* pollTimer_;
    std::chrono::milliseconds pollInterval_;
};

class TWIZ_CPPageDone : public WizardPageBase {
    Q_OBJECT
public:
    explicit TWIZ_CPPageDone(TWIZ_CPropertySheet& sheet);
    void activate() override;
};

} // namespace orvane::wizard
