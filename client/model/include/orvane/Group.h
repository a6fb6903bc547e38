#pragma once

#include "orvane/NounKind.h"
#include "orvane/Person.h"

namespace orvane {

class Group : public NounKind<Group, Person> {
public:
    static constexpr const char16_t* kClassName = u"com.vestrel.orvane.nouns.Group";
    static constexpr const char16_t* kDumpTitle = u"Group {\n";
};

} // namespace orvane
