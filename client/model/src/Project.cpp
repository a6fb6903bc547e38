#include "orvane/model/Project.h"

namespace orvane {

void Project::setNoun(const BaseNoun& noun) {
    setNounType(noun.getType());
    setNounUrl(noun.getURL());
    setNounName(noun.getName());
    if (noun.hasProperty(kPathKey)) {
        setNounPath(noun.getStringProperty(kPathKey));
    }
}

} // namespace orvane
