#pragma once

#include "orvane/jni/adapters/JIterator.h"
#include "orvane/jni/adapters/JavaAdapter.h"

#include <memory>

namespace orvane {

// java.util.Set
class JSet : public JavaAdapter {
public:
    explicit JSet(WrapObject wrapped);
    // Null when Java answers null.
    std::unique_ptr<JIterator> iterator();

protected:
    void init() override;

private:
    jmethodID iteratorId = nullptr;
};

} // namespace orvane
