#pragma once

#include <cstdint>
#include <new>
#include <orvane/platform/com/ClassFactory.h>
#include <orvane/platform/com/Guid.h>
#include <orvane/platform/com/HResult.h>
#include <orvane/platform/com/ModuleCount.h>
#include <orvane/platform/com/Unknown.h>

namespace orvane::platform::com {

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

} // namespace orvane::platform::com
