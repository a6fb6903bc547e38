#include "orvane/app/DMUI_CLegendListData.h"

namespace orvane::app {

void DMUI_CLegendListData::setNoun(BaseNoun* noun) {
    held_.reset();
    if (noun != nullptr) {
        held_ = std::make_shared<Held>();
        held_->noun = vestrel::Ref<BaseNoun>::retain(noun);
    }
}

BaseNoun* DMUI_CLegendListData::noun() const {
    if (!held_) {
        return nullptr;
    }
    if (!held_->noun && held_->packed) {
        BaseNoun* made = nullptr;
        if (held_->packed->unpack(made) == nullptr) {
            held_->noun = vestrel::Ref<BaseNoun>::retain(made);
        }
    }
    return held_->noun.get();
}

void DMUI_CLegendListData::packNoun() {
    if (!held_ || !held_->noun || held_->packed) {
        return;
    }
    held_->packed = PackedNoun::pack(*held_->noun);
    if (held_->packed) {
        held_->noun = {};
    }
}

} // namespace orvane::app
