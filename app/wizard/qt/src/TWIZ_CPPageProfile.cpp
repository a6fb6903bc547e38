#include "orvane/wizard/qt/TWIZ_CPPageProfile.h"

#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane::wizard {

namespace {

constexpr int kProfileTitle = 57698;

} // namespace

TWIZ_CPPageProfile::TWIZ_CPPageProfile(TWIZ_CPropertySheet& sheet)
    : WizardPageBase(sheet), combo_(new QComboBox(this)) {
    setTitle(QStringLiteral("Choose a Profile"));
    setSubTitle(text(kProfileTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(
        QStringLiteral("Email programs allow several people to share the application, each has a "
                       "separate profile. Orvane needs to know which profile you are using."),
        this));
    layout->addWidget(wrapped(
        QStringLiteral("Orvane will watch email folders only from the profile you select."), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Select email profile:"), this));
    row->addWidget(combo_, 1);
    layout->addLayout(row);
    layout->addStretch();
    layout->addWidget(wrapped(
        QStringLiteral("After you have completed this step, clicked the Next button below."),
        this));
    ProfilePageModel& model = sheet.model().profilePage();
    for (const std::u16string& name : model.entries()) {
        combo_->addItem(qt(name));
    }
    combo_->setCurrentIndex(model.preselected());
    connect(combo_, &QComboBox::currentIndexChanged, this, &TWIZ_CPPageProfile::selectionChanged);
}

void TWIZ_CPPageProfile::selectionChanged() {
    setButtons(ProfilePageModel::buttons(combo_->currentIndex()));
}

void TWIZ_CPPageProfile::activate() {
    selectionChanged();
}

bool TWIZ_CPPageProfile::validatePage() {
    sheet_.model().profilePage().next(combo_->currentIndex());
    return true;
}

} // namespace orvane::wizard
