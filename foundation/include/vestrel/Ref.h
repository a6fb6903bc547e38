#pragma once

#include <utility>

namespace vestrel {

// Holds one reference to a counted object (ReferenceCount or a subclass) and
// drops it when it goes, so code that keeps an object beyond the current unit
// of work needs no paired addReference/dropReference by hand.
template <typename T> class Ref {
public:
    Ref() = default;
    ~Ref() { reset(); }

    // Takes a new reference, e.g. to keep an error that lives in a pool.
    static Ref retain(T* object) {
        if (object != nullptr) {
            object->addReference();
        }
        return Ref(object);
    }
    // Takes over a reference the caller holds, e.g. the one of a new noun.
    static Ref adopt(T* object) { return Ref(object); }

    Ref(const Ref& other) : Ref(retain(other.object_)) {}
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Hands the reference back to the caller.
    T* release() { return std::exchange(object_, nullptr); }
    void reset() {
        if (T* object = release()) {
            object->dropReference();
        }
    }

private:
    explicit Ref(T* object) : object_(object) {}

    T* object_ = nullptr;
};

} // namespace vestrel
