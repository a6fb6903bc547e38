#include "orvane/wizard/qt/TWIZ_CPPageDone.h"

#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane::wizard {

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
