#pragma once

#include "orvane/model/NounKind.h"
#include "orvane/model/Person.h"

namespace orvane {

class Group : public NounKind<Group, Person> {
public:
    static constexpr const char16_t* kClassName = u"com.vestrel.orvane.nouns.Group";
    static constexpr const char16_t* kDumpTitle = u"Group {\n";
};

} // namespace orvane
