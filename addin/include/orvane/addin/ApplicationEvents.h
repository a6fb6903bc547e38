#pragma once

#include "orvane/addin/Explorer.h"
#include "orvane/addin/Inspector.h"

namespace orvane::addin {

class ApplicationEvents {
public:
    virtual void newExplorer(const ExplorerPtr& explorer) = 0;
    virtual void newInspector(const InspectorPtr& inspector) = 0;

protected:
    ~ApplicationEvents() = default;
};

} // namespace orvane::addin
