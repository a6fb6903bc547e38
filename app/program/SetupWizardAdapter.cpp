#include "SetupWizardAdapter.h"

#include <orvane/wizard/qt/TWIZ_CPropertySheet.h>

namespace orvane::app {
namespace {

class SheetAdapter : public SetupWizardSheet {
public:
    SheetAdapter(QWidget* parent, VovavAroziProxy* proxy, bool setupPages)
        : sheet_(parent, proxy, setupPages) {}

    void setProxy(VovavAroziProxy* proxy) override { sheet_.setProxy(proxy); }
    void runModal() override {
        sheet_.exec();
        // Closed without an ending of its own: the user left it.
        if (!sheet_.model().ended()) {
            sheet_.model().end(wizard::WizardResult::kCancelled);
        }
    }
    bool cancelled() const override {
        return const_cast<wizard::TWIZ_CPropertySheet&>(sheet_).model().cancelled();
    }
    EmailAgent* emailAgent() override { return sheet_.model().emailAgent(); }

private:
    wizard::TWIZ_CPropertySheet sheet_;
};

} // namespace

std::unique_ptr<SetupWizardSheet> makeSetupWizard(QWidget* parent, VovavAroziProxy* proxy,
                                                  bool setupPages) {
    return std::make_unique<SheetAdapter>(parent, proxy, setupPages);
}

} // namespace orvane::app
