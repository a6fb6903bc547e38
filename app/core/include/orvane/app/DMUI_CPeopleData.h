#pragma once

#include "orvane/app/DMUI_CLegendListData.h"

#include <string>

namespace orvane::app {

// A row of the people list; groups are people too.
class DMUI_CPeopleData : public DMUI_CLegendListData {
public:
    DMUI_CPeopleData() = default;
    explicit DMUI_CPeopleData(BaseNoun* noun);
    DMUI_CPeopleData(const DMUI_CPeopleData&) = default;

    // Whether the people list shows the noun.
    static bool shows(const BaseNoun& noun) { return noun.isPerson(); }

    std::unique_ptr<DMUI_CLegendListData> clone() const override;
    void setNoun(BaseNoun* noun) override;
    std::u16string typeAheadKey() const override;

    const std::u16string& getName() const { return name; }
    const std::u16string& getEmailAddress() const { return emailAddress; }

    std::u16string name;
    std::u16string emailAddress;
};

} // namespace orvane::app
