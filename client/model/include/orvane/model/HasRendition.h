#pragma once

#include "orvane/model/BaseRelation.h"

#include <string>

namespace orvane {

// The destination holds the source's content in another format.
class HasRendition : public BaseRelation {
public:
    using BaseRelation::BaseRelation;
    std::u16string getType() const override { return u"Rendition"; }
};

} // namespace orvane
