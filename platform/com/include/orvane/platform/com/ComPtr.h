#pragma once

#include <utility>

namespace orvane::platform::com {

// Holds one interface reference and releases it when it goes.
template <class Interface> class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(Interface* adopted) : pointer_(adopted) {}
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.pointer_, nullptr));
        }
        return *this;
    }
    ~ComPtr() { reset(); }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    void reset(Interface* adopted = nullptr) {
        if (pointer_ != nullptr) {
            pointer_->release();
        }
        pointer_ = adopted;
    }
    // For calls that store a new reference.
    void** out() {
        reset();
        return reinterpret_cast<void**>(&pointer_);
    }

private:
    Interface* pointer_ = nullptr;
};

} // namespace orvane::platform::com
