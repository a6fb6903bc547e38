#pragma once

#include "orvane/wizard/qt/WizardPageBase.h"

namespace orvane::wizard {

// The closing page: Finish only.
class TWIZ_CPPageDone : public WizardPageBase {
    Q_OBJECT
public:
    explicit TWIZ_CPPageDone(TWIZ_CPropertySheet& sheet);
    void activate() override;
};

} // namespace orvane::wizard
