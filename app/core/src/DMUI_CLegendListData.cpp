#include "orvane/app/DMUI_CLegendListData.h"

#include "orvane/model/WireText.h"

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

vestrel::Ref<BaseNoun> DMUI_CLegendListData::handOutNoun() const {
    if (!held_ || held_->noun || !held_->packed) {
        return vestrel::Ref<BaseNoun>::retain(held_ ? held_->noun.get() : nullptr);
    }
    BaseNoun* made = nullptr;
    if (held_->packed->unpack(made) != nullptr) {
        return {};
    }
    return vestrel::Ref<BaseNoun>::retain(made);
}

std::u16string DMUI_CLegendListData::nounString(const char* key) const {
    if (!held_) {
        return {};
    }
    if (held_->noun || !held_->packed) {
        return held_->noun ? held_->noun->getStringProperty(key) : std::u16string();
    }
    const std::optional<std::string> bytes = held_->packed->stringMember(key);
    return bytes ? fromCarriedUtf8(*bytes) : std::u16string();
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
