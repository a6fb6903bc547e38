#pragma once

#include "orvane/model/BaseRelation.h"

#include <string>

namespace orvane {

// The destination is saved together with the source.
class SaveSync : public BaseRelation {
public:
    using BaseRelation::BaseRelation;
    std::u16string getType() const override { return u"SaveSync"; }
};

} // namespace orvane
