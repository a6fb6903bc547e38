#include "orvane/wizard/qt/WizardPageBase.h"

#include "orvane/app/ProgramStrings.h"
#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"

#include <QFont>
#include <QLabel>

namespace orvane::wizard {

void WizardPageBase::setButtons(int buttons) {
    buttons_ = buttons;
    emit completeChanged();
    if (wizard() != nullptr && wizard()->currentPage() == this) {
        sheet_.setWizardButtons(buttons);
    }
}

QString WizardPageBase::text(int id) {
    return QString::fromStdU16String(app::loadString(id));
}

QString WizardPageBase::qt(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

QLabel* WizardPageBase::wrapped(const QString& s, QWidget* parent) {
    auto* label = new QLabel(s, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* WizardPageBase::bold(const QString& s, QWidget* parent) {
    QLabel* label = wrapped(s, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace orvane::wizard
