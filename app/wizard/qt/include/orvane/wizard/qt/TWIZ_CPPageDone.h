#pragma once

#include "orvane/wizard/qt/WizardPageBase.h"

namespace orvane::wizard {

// The closing page: Finish only, and what the user sees after it.
class TWIZ_CPPageDone : public WizardPageBase {
    Q_OBJECT
public:
    explicit TWIZ_CPPageDone(TWIZ_CPropertySheet& sheet);
    void activate() override;
    const QLabel* whatComesNext() const { return next_; }

private:
    QLabel* next_ = nullptr;
};

} // namespace orvane::wizard
