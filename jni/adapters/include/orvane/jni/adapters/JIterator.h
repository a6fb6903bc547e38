#pragma once

#include "orvane/jni/adapters/JavaAdapter.h"

namespace orvane {

// java.util.Iterator
class JIterator : public JavaAdapter {
public:
    explicit JIterator(WrapObject wrapped);
    bool hasNext();
    // The next element as a new local reference.
    jobject next();

protected:
    void init() override;

private:
    jmethodID hasNextId = nullptr;
    jmethodID nextId = nullptr;
};

} // namespace orvane
