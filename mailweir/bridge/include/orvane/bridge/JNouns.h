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

// com.vestrel.orvane.vovavarozi.StringCache: Java nouns by URL, so that a
// person met again is not built again. Emptied when the adapter goes.
class JStringCache : public JavaAdapter {
public:
    JStringCache();
    ~JStringCache() override;

    // The cached noun of key (which may be null), or null.
    std::unique_ptr<JBaseNoun> getValue(jstring key);
    void insertValue(jstring key, const JBaseNoun& noun);
    void checkSize();
    void clear();

protected:
    void init() override;

private:
    jmethodID getValueId = nullptr;
    jmethodID insertValueId = nullptr;
    jmethodID checkSizeId = nullptr;
    jmethodID clearId = nullptr;
};

// The native noun of a Java noun: the class its "Type" names, with every
// String, Boolean, Integer, Long and Date property (other classes, Double
// included, are left out). Null when the noun has no property map, no key
// set or no String "Type". The noun's one reference is in the calling
// thread's release pool.
BaseNoun* toNativeNoun(jobject javaNoun);

} // namespace orvane
