#pragma once

// The mail client as its add-in sees it: the application with its explorer
// (folder view) and inspector (single item) windows, items with named
// properties, and the events each of them reports to the one sink it is
// given (ObjectModelError.h says what a failed call throws). The host (a
// mail client, here a test host) implements the object model; the add-in
// implements the sinks and Extensibility.

#include "orvane/addin/Application.h"
#include "orvane/addin/WindowList.h"

#include <cstdint>
#include <orvane/platform/com/Dispatch.h>
#include <orvane/platform/com/Guid.h>
#include <orvane/platform/com/HResult.h>

namespace orvane::addin {

namespace com = platform::com;

// What the mail client calls on an add-in it loads.
class Extensibility : public com::Dispatch {
public:
    virtual com::HResult onConnection(const ApplicationPtr& application, std::int32_t connectMode,
                                      WindowList* windows) = 0;
    virtual com::HResult onDisconnection(std::int32_t removeMode) = 0;
    virtual com::HResult onAddInsUpdate() = 0;
    virtual com::HResult onStartupComplete() = 0;
    virtual com::HResult onBeginShutdown() = 0;

protected:
    ~Extensibility() = default;
};

inline constexpr com::Guid kIidExtensibility =
    com::Guid::parse("{B65AD801-ABAF-11D0-BB8B-00A0C90F2744}");

} // namespace orvane::addin
