#include "orvane/wizard/qt/TWIZ_CPPageIntro.h"

#include "orvane/app/qt/DMUI_CSplashScreen.h"
#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane::wizard {

TWIZ_CPPageIntro::TWIZ_CPPageIntro(TWIZ_CPropertySheet& sheet) : WizardPageBase(sheet) {
    // Without a title the page has no header, like an exterior page.
    setWindowTitle(QStringLiteral("Introduction"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bold(QStringLiteral("Welcome to the Orvane Setup Wizard. "), this));
    layout->addWidget(wrapped(
        QStringLiteral("This application will help you set up Orvane on your computer."), this));
    layout->addStretch();
    layout->addWidget(wrapped(QStringLiteral("Click the Next button below to begin."), this));
}

void TWIZ_CPPageIntro::activate() {
    setButtons(kNextButton);
    app::DMUI_CSplashScreen::hideSplashScreen();
}

} // namespace orvane::wizard
