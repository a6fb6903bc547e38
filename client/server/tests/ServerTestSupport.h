#pragma once

#include "orvane/model/BaseNoun.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/Project.h"
#include "vestrel/BaseError.h"
#include "vestrel/Ref.h"

#include <string>

namespace orvane::testing {

// A new noun of the kind with the URL and name (each set when not empty).
template <typename Kind>
vestrel::Ref<BaseNoun> makeNoun(std::u16string_view url, std::u16string_view name = {}) {
    vestrel::Ref<BaseNoun> noun = vestrel::Ref<BaseNoun>::adopt(new Kind);
    if (!url.empty()) {
        noun->setURL(url);
    }
    if (!name.empty()) {
        noun->setName(name);
    }
    return noun;
}

// A project at file:///plan.ovn whose target is the file noun
// file:///plan.odt.
inline vestrel::Ref<Project> makePlanProject() {
    vestrel::Ref<BaseNoun> target = makeNoun<FileInstance>(u"file:///plan.odt", u"plan");
    vestrel::Ref<Project> project = vestrel::Ref<Project>::adopt(new Project);
    project->setName(u"Plan project");
    project->setURL(u"file:///plan.ovn");
    project->setNoun(*target);
    return project;
}

inline std::u16string parameter(const vestrel::BaseError* error, std::u16string_view name) {
    return error->getParameters().findConst(name).getString();
}

} // namespace orvane::testing
