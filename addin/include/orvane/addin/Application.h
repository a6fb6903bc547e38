#pragma once

#include "orvane/addin/ApplicationEvents.h"
#include "orvane/addin/Explorer.h"

#include <memory>
#include <string>

namespace orvane::addin {

class Application {
public:
    virtual ~Application() = default;
    // "11.0.8313" and the like.
    virtual std::u16string version() = 0;
    virtual ExplorerPtr activeExplorer() = 0;
    // New explorer and inspector windows are reported to this sink.
    virtual void advise(ApplicationEvents* sink) = 0;
};
using ApplicationPtr = std::shared_ptr<Application>;

} // namespace orvane::addin
