#pragma once

#include "orvane/jni/adapters/JSet.h"
#include "orvane/jni/adapters/JavaAdapter.h"

#include <memory>
#include <string_view>

namespace orvane {

// java.util.HashMap, read only.
class JHashMap : public JavaAdapter {
public:
    explicit JHashMap(WrapObject wrapped);

    // Null when Java answers null.
    std::unique_ptr<JSet> keySet();
    // The value as a new local reference, or null.
    jobject get(jobject key);
    jobject get(std::string_view key);

protected:
    void init() override;

private:
    jmethodID keySetId = nullptr;
    jmethodID getId = nullptr;
};

} // namespace orvane
