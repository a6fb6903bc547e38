#pragma once

#include "orvane/bridge/JStatus.h"

namespace orvane {

// The reports of the server interface's status operations.
class JEntourageAgentStatus : public JStatus {
protected:
    jclass findJavaClass() override;
};

} // namespace orvane
