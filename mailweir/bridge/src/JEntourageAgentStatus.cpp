#include "orvane/bridge/JEntourageAgentStatus.h"

namespace orvane {

jclass JEntourageAgentStatus::findJavaClass() {
    return env().FindClass("com/vestrel/entourage/EntourageAgentStatus");
}

} // namespace orvane
