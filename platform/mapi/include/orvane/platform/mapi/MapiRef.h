#pragma once

#include <utility>

namespace orvane::platform::mapi {

// Holds one reference to a mail-store object and releases it when it goes.
template <typename T> class MapiRef {
public:
    MapiRef() = default;
    // Takes over the reference the caller holds (a new object, an out value).
    explicit MapiRef(T* object) : object_(object) {}
    ~MapiRef() { reset(); }
    MapiRef(const MapiRef& other) : object_(other.object_) {
        if (object_ != nullptr) {
            object_->AddRef();
        }
    }
    MapiRef(MapiRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    MapiRef& operator=(MapiRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For out arguments: releases the held object and answers the slot.
    T** out() {
        reset();
        return &object_;
    }
    // The slot as the untyped out argument of OpenEntry and OpenProperty.
    template <typename Base> Base** outAs() {
        reset();
        return reinterpret_cast<Base**>(&object_);
    }
    T* release() { return std::exchange(object_, nullptr); }
    void reset() {
        if (T* object = release()) {
            object->Release();
        }
    }

private:
    T* object_ = nullptr;
};

} // namespace orvane::platform::mapi
