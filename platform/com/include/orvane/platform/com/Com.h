#pragma once

// Objects that a host loads from a shared library by class identifier and
// reaches through interfaces identified by GUIDs. Results are HRESULT
// values, as on Windows, so a host can tell S_OK from S_FALSE and failures.

#include <atomic>
#include <cstdint>
#include <new>
#include <orvane/platform/com/Guid.h>

namespace orvane::platform::com {

using HResult = std::int32_t;
inline constexpr HResult kOk = 0;    // S_OK
inline constexpr HResult kFalse = 1; // S_FALSE
inline constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001);
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002);
inline constexpr HResult kPointer = static_cast<HResult>(0x80004003);
inline constexpr HResult kFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000E);
inline constexpr HResult kNoAggregation = static_cast<HResult>(0x80040110);
inline constexpr HResult kClassNotAvailable = static_cast<HResult>(0x80040111);

// A Windows error number as a result (HRESULT_FROM_WIN32).
constexpr HResult fromWin32(std::uint32_t error) {
    return error == 0 ? kOk : static_cast<HResult>(0x80070000u | (error & 0xFFFFu));
}

inline constexpr Guid kIidUnknown = Guid::parse("{00000000-0000-0000-C000-000000000046}");
inline constexpr Guid kIidClassFactory = Guid::parse("{00000001-0000-0000-C000-000000000046}");
inline constexpr Guid kIidDispatch = Guid::parse("{00020400-0000-0000-C000-000000000046}");

// The root of every interface.
class Unknown {
public:
    // Stores the interface in *object with a reference added, or null and
    // kNoInterface.
    virtual HResult queryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~Unknown() = default;
};

// The automation interface: its type-information calls have no caller here,
// so it only marks objects that script hosts may reach.
class Dispatch : public Unknown {
protected:
    ~Dispatch() = default;
};

class ClassFactory : public Unknown {
public:
    virtual HResult createInstance(Unknown* outer, const Guid& iid, void** object) = 0;
    virtual HResult lockServer(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

// The live objects and server locks of one library: it may be unloaded only
// when none is left.
class ModuleCount {
public:
    void lock() { count_.fetch_add(1, std::memory_order_relaxed); }
    void unlock() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    bool canUnload() const { return count_.load(std::memory_order_acquire) == 0; }
    // What the library's DllCanUnloadNow answers.
    HResult canUnloadNow() const { return canUnload() ? kOk : kFalse; }

private:
    std::atomic<long> count_{0};
};

// The reference count of one object, which holds the module while it lives.
class ObjectCount {
public:
    explicit ObjectCount(ModuleCount& module) : module_(module) { module_.lock(); }
    ~ObjectCount() { module_.unlock(); }
    ObjectCount(const ObjectCount&) = delete;
    ObjectCount& operator=(const ObjectCount&) = delete;

    std::uint32_t add() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count left; the owner deletes itself at 0.
    std::uint32_t drop() { return refs_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    // drop(), deleting the owner (which holds this count) when none is left.
    template <class Owner> std::uint32_t release(Owner* owner) {
        const std::uint32_t left = drop();
        if (left == 0) {
            delete owner;
        }
        return left;
    }

private:
    ModuleCount& module_;
    std::atomic<std::uint32_t> refs_{0};
};

// The factory of one class: makes a new Object for every request. Object
// takes the module count in its constructor and starts with no reference.
template <class Object> class ClassFactoryOf final : public ClassFactory {
public:
    explicit ClassFactoryOf(ModuleCount& module) : module_(module) {}

    HResult queryInterface(const Guid& iid, void** object) override {
        if (object == nullptr) {
            return kPointer;
        }
        if (iid == kIidUnknown || iid == kIidClassFactory) {
            addRef();
            *object = static_cast<ClassFactory*>(this);
            return kOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // The factory lives as long as the library; its references hold the module.
    std::uint32_t addRef() override {
        module_.lock();
        return 2;
    }
    std::uint32_t release() override {
        module_.unlock();
        return 1;
    }
    HResult createInstance(Unknown* outer, const Guid& iid, void** object) override {
        if (object == nullptr) {
            return kPointer;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return kNoAggregation;
        }
        auto* created = new (std::nothrow) Object(module_);
        if (created == nullptr) {
            return kOutOfMemory;
        }
        created->addRef();
        const HResult result = created->queryInterface(iid, object);
        created->release();
        return result;
    }
    HResult lockServer(bool lock) override {
        lock ? module_.lock() : module_.unlock();
        return kOk;
    }

private:
    ModuleCount& module_;
};

// What a library's DllGetClassObject answers for one of its classes: the
// factory when the class is `served`, kClassNotAvailable for any other.
inline HResult classObjectOf(ClassFactory& factory, const Guid& served, const Guid* clsid,
                             const Guid* iid, void** object) {
    if (object == nullptr || clsid == nullptr || iid == nullptr) {
        return kPointer;
    }
    *object = nullptr;
    if (*clsid != served) {
        return kClassNotAvailable;
    }
    return factory.queryInterface(*iid, object);
}

} // namespace orvane::platform::com
