#pragma once

namespace orvane::addin {

class ExplorerEvents {
public:
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual void selectionChange() = 0;
    virtual void close() = 0;

protected:
    ~ExplorerEvents() = default;
};

} // namespace orvane::addin
