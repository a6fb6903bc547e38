#include "orvane/wizard/qt/TWIZ_CPPageStartTroll.h"

#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane::wizard {

namespace {

constexpr int kStartTitle = 57700;

} // namespace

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

} // namespace orvane::wizard
