#pragma once

namespace orvane::addin {

class InspectorEvents {
public:
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual void close() = 0;

protected:
    ~InspectorEvents() = default;
};

} // namespace orvane::addin
