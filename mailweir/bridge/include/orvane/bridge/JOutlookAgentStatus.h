#pragma once

#include "orvane/bridge/JStatus.h"

namespace orvane {

// The crawl's own reports.
class JOutlookAgentStatus : public JStatus {
protected:
    jclass findJavaClass() override;
};

} // namespace orvane
