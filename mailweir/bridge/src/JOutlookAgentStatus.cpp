#include "orvane/bridge/JOutlookAgentStatus.h"

namespace orvane {

jclass JOutlookAgentStatus::findJavaClass() {
    return env().FindClass("com/vestrel/outlook/OutlookAgentStatus");
}

} // namespace orvane
