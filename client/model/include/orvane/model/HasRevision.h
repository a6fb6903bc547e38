#pragma once

#include "orvane/model/BaseRelation.h"

#include <string>

namespace orvane {

// The destination is a new revision of the source.
class HasRevision : public BaseRelation {
public:
    using BaseRelation::BaseRelation;
    std::u16string getType() const override { return u"Revision"; }
};

} // namespace orvane
