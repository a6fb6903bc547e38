#pragma once

// A page of the setup wizard. Each shows its model and sets the wizard
// buttons when it becomes active, on every visit (also when the user comes
// back).

#include "orvane/wizard/WizardHost.h"

#include <QString>
#include <QWizardPage>
#include <string>

class QLabel;

namespace orvane::wizard {

class TWIZ_CPropertySheet;

class WizardPageBase : public QWizardPage {
    Q_OBJECT
public:
    explicit WizardPageBase(TWIZ_CPropertySheet& sheet) : sheet_(sheet) {}
    // Runs each time the page becomes the current one.
    virtual void activate() = 0;
    bool isComplete() const override { return (buttons_ & (kNextButton | kFinishButton)) != 0; }

protected:
    void setButtons(int buttons);
    // A text of the string table.
    static QString text(int id);
    static QString qt(const std::u16string& s);
    // A word-wrapped label, and one in bold.
    static QLabel* wrapped(const QString& s, QWidget* parent);
    static QLabel* bold(const QString& s, QWidget* parent);
    TWIZ_CPropertySheet& sheet_;

private:
    int buttons_ = 0;
};

} // namespace orvane::wizard
