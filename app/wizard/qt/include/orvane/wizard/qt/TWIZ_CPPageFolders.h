#pragma once

#include "orvane/wizard/qt/WizardPageBase.h"

#include <QIcon>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvane::wizard {

class FoldersPageModel;

// The page that ticks the mail folders to watch, once the folder list has
// come in.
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
    void folderOpened(QTreeWidgetItem* item, bool open);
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

} // namespace orvane::wizard
