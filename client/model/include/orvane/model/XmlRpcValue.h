#pragma once

// Owning handles for the two xmlrpc-c resources the client library holds:
// a value reference and a fault environment.

#include <xmlrpc-c/base.h>

namespace orvane {

// Holds one reference on an xmlrpc-c value (or none) and drops it when it
// goes. Copies take a reference of their own.
class XmlRpcValue {
public:
    XmlRpcValue() = default;
    ~XmlRpcValue();
    XmlRpcValue(const XmlRpcValue& other);
    XmlRpcValue(XmlRpcValue&& other) noexcept;
    XmlRpcValue& operator=(XmlRpcValue other) noexcept;

    // Takes over a reference the caller owns (for example the result of a
    // *_new function of the library).
    static XmlRpcValue adopt(xmlrpc_value* value) noexcept;
    // Takes a reference of its own on a value the caller only borrows.
    static XmlRpcValue share(xmlrpc_value* value) noexcept;

    xmlrpc_value* get() const noexcept { return value_; }
    // Hands the reference to the caller, who must drop it.
    xmlrpc_value* release() noexcept;
    void reset() noexcept;
    explicit operator bool() const noexcept { return value_ != nullptr; }

private:
    explicit XmlRpcValue(xmlrpc_value* value) noexcept : value_(value) {}

    xmlrpc_value* value_ = nullptr;
};

// A fault environment, initialised on construction and cleaned on
// destruction, so the fault string it may carry is never leaked.
class XmlRpcEnv {
public:
    XmlRpcEnv();
    ~XmlRpcEnv();
    XmlRpcEnv(const XmlRpcEnv&) = delete;
    XmlRpcEnv& operator=(const XmlRpcEnv&) = delete;

    xmlrpc_env* get() noexcept { return &env_; }
    const xmlrpc_env* get() const noexcept { return &env_; }
    bool faultOccurred() const noexcept { return env_.fault_occurred != 0; }
    // Forgets a fault so the environment can serve the next call.
    void clear();

private:
    xmlrpc_env env_;
};

} // namespace orvane
