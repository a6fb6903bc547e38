#include "orvane/wizard/qt/TWIZ_CPPageDone.h"

#include "orvane/app/DMUI_CSettings.h"
#include "orvane/wizard/ConclusionText.h"
#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane::wizard {

TWIZ_CPPageDone::TWIZ_CPPageDone(TWIZ_CPropertySheet& sheet) : WizardPageBase(sheet) {
    setWindowTitle(QStringLiteral("Conclusion"));
    setFinalPage(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bold(QStringLiteral("You are ready to use Orvane."), this));
    next_ = wrapped(QString(), this);
    next_->setObjectName(QStringLiteral("whatComesNext"));
    layout->addWidget(next_);
    layout->addStretch();
}

void TWIZ_CPPageDone::activate() {
    // The mode may have changed since the page was made (the options run
    // the wizard too).
    next_->setText(qt(conclusionText(app::DMUI_CSettings::getInstance().advancedUI != 0)));
    setButtons(kFinishButton);
}

} // namespace orvane::wizard
