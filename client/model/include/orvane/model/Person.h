#pragma once

#include "orvane/model/NounKind.h"

namespace orvane {

class Person : public NounKind<Person, BaseNoun> {
public:
    static constexpr const char16_t* kClassName = u"com.vestrel.orvane.nouns.Person";
    static constexpr const char16_t* kDumpTitle = u"Person {\n";

    bool isPerson() const override { return true; }

    bool hasEmailAddress() const { return hasProperty("EmailAddress"); }
    std::u16string getEmailAddress() const { return getStringProperty("EmailAddress"); }
    // Stored in lower case, so the server always sees one spelling.
    vestrel::BaseError* setEmailAddress(std::u16string_view address);
    bool hasOnline() const { return hasProperty("Online"); }
    bool getOnline() const { return getBoolProperty("Online"); }
    vestrel::BaseError* setOnline(bool online) { return setBoolProperty("Online", online); }
};

} // namespace orvane
