#pragma once

#include "orvane/wizard/qt/WizardPageBase.h"

namespace orvane::wizard {

// The welcome page; it takes the splash screen away.
class TWIZ_CPPageIntro : public WizardPageBase {
    Q_OBJECT
public:
    explicit TWIZ_CPPageIntro(TWIZ_CPropertySheet& sheet);
    void activate() override;
};

} // namespace orvane::wizard
