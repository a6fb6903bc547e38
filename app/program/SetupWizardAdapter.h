#pragma once

#include <QWidget>
#include <memory>
#include <orvane/app/SetupWizardSheet.h>

namespace orvane::app {

// The frame's setup wizard: the wizard helper's sheet behind the frame's
// wizard seam.
std::unique_ptr<SetupWizardSheet> makeSetupWizard(QWidget* parent, VovavAroziProxy* proxy,
                                                  bool setupPages);

} // namespace orvane::app
