#include "orvane/model/BaseRelation.h"

namespace orvane {

BaseRelation::BaseRelation(BaseNoun* source, BaseNoun* destination)
    : ReferenceCount(1, 1), source_(source), destination_(destination) {
    if (source_ != nullptr) {
        source_->addReference();
    }
    if (destination_ != nullptr) {
        destination_->addReference();
    }
}

BaseRelation::~BaseRelation() {
    if (source_ != nullptr) {
        source_->dropReference();
    }
    if (destination_ != nullptr) {
        destination_->dropReference();
    }
}

} // namespace orvane
