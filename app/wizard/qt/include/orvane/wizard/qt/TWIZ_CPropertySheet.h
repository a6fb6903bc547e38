#pragma once

// The setup wizard's window: a QWizard in the modern style whose pages are
// thin views of the page models. It answers the models' questions with the
// program's own dialogs.

#include "orvane/wizard/WizardHost.h"
#include "orvane/wizard/WizardSheetModel.h"

#include <QTimer>
#include <QWizard>
#include <chrono>

class QLabel;
class QScreen;

namespace orvane::wizard {

class TWIZ_CPPageFolders;
class TWIZ_CPPageTrollProgress;

class TWIZ_CPropertySheet : public QWizard, public WizardHost {
    Q_OBJECT
public:
    // pollInterval is the gathering page's timer period.
    TWIZ_CPropertySheet(QWidget* parent, VovavAroziProxy* proxy, bool setupPages,
                        std::chrono::milliseconds pollInterval = std::chrono::seconds(1));
    ~TWIZ_CPropertySheet() override;

    WizardSheetModel& model() { return model_; }
    // The frame hands over the proxy of a new connection (null when the
    // reconnect failed).
    void setProxy(VovavAroziProxy* proxy) { model_.setProxy(proxy); }

    // Sets the wizard buttons a page offers (Back, Next, Finish).
    void setWizardButtons(int buttons);
    TWIZ_CPPageFolders* foldersPage() const { return folders_; }
    TWIZ_CPPageTrollProgress* progressPage() const { return progress_; }
    // The second between Stop and the folders page.
    QTimer& stopPause() { return stopPause_; }
    // Shows in the middle of the screen the window is on (the primary
    // screen without one), at the wizard's own size.
    void centreOnScreenOf(const QWidget* window);

    void report(vestrel::BaseError* error) override;
    bool askForMailClient(bool oldSystem) override;
    bool confirmExit() override;
    void beep() override;

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pageShown(int id);
    void paintSideOnce();
    void pauseBeforeFolders();
    void backToFolders();
    void bringBack();

    WizardSheetModel model_;
    TWIZ_CPPageFolders* folders_ = nullptr;
    TWIZ_CPPageTrollProgress* progress_ = nullptr;
    QTimer stopPause_;
    QLabel* sideLabel_ = nullptr;
    bool ending_ = false;
    QScreen* centreOn_ = nullptr;
};

// Runs the wizard modally for the frame. For the setup run the mail agent's
// "SetupCompletedSuccessfully" is set, true only when the wizard completed.
WizardResult runSetupWizard(QWidget* parent, VovavAroziProxy* proxy, bool setupPages);

} // namespace orvane::wizard
