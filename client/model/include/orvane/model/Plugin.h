#pragma once

#include "orvane/model/NounKind.h"

namespace orvane {

class Plugin : public NounKind<Plugin, BaseNoun> {
public:
    static constexpr const char16_t* kClassName = u"com.vestrel.orvane.nouns.Plugin";
    static constexpr const char16_t* kDumpTitle = u"Plugin {\n";

    bool hasVersion() const { return hasProperty("Version"); }
    std::u16string getVersion() const { return getStringProperty("Version"); }
    vestrel::BaseError* setVersion(std::u16string_view version) {
        return setStringProperty("Version", version);
    }
};

} // namespace orvane
