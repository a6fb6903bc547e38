#pragma once

#include "orvane/model/NounKind.h"

namespace orvane {

class Folder : public NounKind<Folder, BaseNoun> {
public:
    static constexpr const char16_t* kClassName = u"com.vestrel.orvane.nouns.Folder";
    static constexpr const char16_t* kDumpTitle = u"Folder {\n";

    bool hasPath() const { return hasProperty(kPathKey); }
    std::u16string getPath() const { return getStringProperty(kPathKey); }
    vestrel::BaseError* setPath(std::u16string_view path) {
        return setStringProperty(kPathKey, path);
    }
};

} // namespace orvane
