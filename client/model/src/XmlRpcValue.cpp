#include "orvane/model/XmlRpcValue.h"

#include <utility>

namespace orvane {

XmlRpcValue::~XmlRpcValue() {
    reset();
}

XmlRpcValue::XmlRpcValue(const XmlRpcValue& other) : value_(other.value_) {
    if (value_ != nullptr) {
        xmlrpc_INCREF(value_);
    }
}

XmlRpcValue::XmlRpcValue(XmlRpcValue&& other) noexcept : value_(other.release()) {}

XmlRpcValue& XmlRpcValue::operator=(XmlRpcValue other) noexcept {
    std::swap(value_, other.value_);
    return *this;
}

XmlRpcValue XmlRpcValue::adopt(xmlrpc_value* value) noexcept {
    return XmlRpcValue(value);
}

XmlRpcValue XmlRpcValue::share(xmlrpc_value* value) noexcept {
    if (value != nullptr) {
        xmlrpc_INCREF(value);
    }
    return XmlRpcValue(value);
}

xmlrpc_value* XmlRpcValue::release() noexcept {
    return std::exchange(value_, nullptr);
}

void XmlRpcValue::reset() noexcept {
    if (xmlrpc_value* old = release()) {
        xmlrpc_DECREF(old);
    }
}

XmlRpcEnv::XmlRpcEnv() {
    xmlrpc_env_init(&env_);
}

XmlRpcEnv::~XmlRpcEnv() {
    xmlrpc_env_clean(&env_);
}

void XmlRpcEnv::clear() {
    xmlrpc_env_clean(&env_);
    xmlrpc_env_init(&env_);
}

} // namespace orvane
