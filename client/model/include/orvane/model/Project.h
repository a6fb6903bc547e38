#pragma once

#include "orvane/model/NounKind.h"

namespace orvane {

class Project : public NounKind<Project, BaseNoun> {
public:
    static constexpr const char16_t* kClassName = u"com.vestrel.orvane.nouns.Project";
    static constexpr const char16_t* kDumpTitle = u"Project {\n";

    bool isProject() const override { return true; }

    // Points the project at a noun: its class chain, URL, name and, when it
    // has one, its path (a project keeps an older path otherwise).
    void setNoun(const BaseNoun& noun);

    bool hasNounUrl() const { return hasProperty("NounUrl"); }
    std::u16string getNounUrl() const { return getStringProperty("NounUrl"); }
    vestrel::BaseError* setNounUrl(std::u16string_view url) {
        return setStringProperty("NounUrl", url);
    }
    bool hasNounName() const { return hasProperty("NounName"); }
    std::u16string getNounName() const { return getStringProperty("NounName"); }
    vestrel::BaseError* setNounName(std::u16string_view name) {
        return setStringProperty("NounName", name);
    }
    bool hasNounType() const { return hasProperty("NounType"); }
    std::u16string getNounType() const { return getStringProperty("NounType"); }
    vestrel::BaseError* setNounType(std::u16string_view type) {
        return setStringProperty("NounType", type);
    }
    bool hasNounPath() const { return hasProperty("NounPath"); }
    std::u16string getNounPath() const { return getStringProperty("NounPath"); }
    vestrel::BaseError* setNounPath(std::u16string_view path) {
        return setStringProperty("NounPath", path);
    }
};

} // namespace orvane
