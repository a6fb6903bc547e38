#include "orvane/app/LegendSignalCatcher.h"

namespace orvane::app {

vestrel::BaseError* LegendSignalCatcher::aimAt(std::uint32_t windowHandle) {
    setAgentName(kThrowerClassName);
    // Handles are 32-bit values and travel as such.
    if (vestrel::BaseError* error =
            setLongProperty("HWND", static_cast<std::int32_t>(windowHandle))) {
        return error;
    }
    return setLongProperty("MessageID", kServerSignalMessage);
}

} // namespace orvane::app
