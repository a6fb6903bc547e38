#pragma once

#include "orvane/bridge/JBaseNoun.h"
#include "orvane/jni/adapters/JavaAdapter.h"

#include <memory>

namespace orvane {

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

} // namespace orvane
