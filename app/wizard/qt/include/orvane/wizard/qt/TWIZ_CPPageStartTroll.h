#pragma once

#include "orvane/wizard/qt/WizardPageBase.h"

namespace orvane::wizard {

// The page before the gathering starts: what Next will do.
class TWIZ_CPPageStartTroll : public WizardPageBase {
    Q_OBJECT
public:
    explicit TWIZ_CPPageStartTroll(TWIZ_CPropertySheet& sheet);
    void activate() override;
};

} // namespace orvane::wizard
