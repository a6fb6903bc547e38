#pragma once

#include "orvane/wizard/qt/WizardPageBase.h"

class QComboBox;

namespace orvane::wizard {

// The page that picks the mail profile whose folders are watched.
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

} // namespace orvane::wizard
