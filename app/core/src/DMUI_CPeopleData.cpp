#include "orvane/app/DMUI_CPeopleData.h"

#include "orvane/app/ListText.h"
#include "orvane/model/Person.h"

namespace orvane::app {

DMUI_CPeopleData::DMUI_CPeopleData(BaseNoun* noun) {
    DMUI_CPeopleData::setNoun(noun);
}

std::unique_ptr<DMUI_CLegendListData> DMUI_CPeopleData::clone() const {
    return std::make_unique<DMUI_CPeopleData>(*this);
}

void DMUI_CPeopleData::setNoun(BaseNoun* noun) {
    DMUI_CLegendListData::setNoun(noun);
    if (noun == nullptr || !noun->isPerson()) {
        return;
    }
    const auto* person = static_cast<const Person*>(noun);
    name = person->getName();
    emailAddress = person->getEmailAddress();
}

std::u16string DMUI_CPeopleData::typeAheadKey() const {
    return lowerAscii(name);
}

} // namespace orvane::app
