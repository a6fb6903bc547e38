#pragma once

// Nouns between the native side and the data server's Java nouns.

#include "orvane/jni/adapters/JHashMap.h"
#include "orvane/jni/adapters/JavaAdapter.h"
#include "orvane/model/BaseNoun.h"

#include <memory>

namespace orvane {

// com.vestrel.orvane.nouns.BaseNoun (or any of its subclasses).
class JBaseNoun : public JavaAdapter {
public:
    // A new Java noun made by the server's NounFactory from the noun's
    // integer, flag, text and date properties ("Type" picks the class);
    // double properties are not carried.
    explicit JBaseNoun(const BaseNoun& noun);
    explicit JBaseNoun(WrapObject wrapped);
    explicit JBaseNoun(ClassOnly);

    // The noun's property map; null when Java answers null.
    std::unique_ptr<JHashMap> getProperties();

protected:
    void init() override;

private:
    jmethodID getPropertiesId = nullptr;
};

// The native noun of a Java noun: the class its "Type" names, with every
// String, Boolean, Integer, Long and Date property (other classes, Double
// included, are left out). Null when the noun has no property map, no key
// set or no String "Type". The noun's one reference is in the calling
// thread's release pool.
BaseNoun* toNativeNoun(jobject javaNoun);

} // namespace orvane
