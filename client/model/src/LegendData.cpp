#include "orvane/model/LegendData.h"

#include <algorithm>

namespace orvane {
namespace {

NounVector referencedCopy(const NounVector& nouns) {
    for (BaseNoun* noun : nouns) {
        noun->addReference();
    }
    return nouns;
}

} // namespace

LegendNounList::LegendNounList(const LegendNounList& other)
    : level(other.level), count(other.count), packed(other.packed),
      nouns_(referencedCopy(other.nouns_)) {}

LegendNounList& LegendNounList::operator=(const LegendNounList& other) {
    if (this != &other) {
        NounVector copy = referencedCopy(other.nouns_);
        BaseNoun::releaseAll(nouns_);
        nouns_ = std::move(copy);
        level = other.level;
        count = other.count;
        packed = other.packed;
    }
    return *this;
}

LegendNounList::~LegendNounList() {
    BaseNoun::releaseAll(nouns_);
}

LegendData::LegendData(const LegendData& other)
    : continuation(other.continuation), lists(other.lists) {
    setActiveNoun(other.activeNoun_);
}

LegendData& LegendData::operator=(const LegendData& other) {
    if (this == &other) {
        return *this;
    }
    setActiveNoun(other.activeNoun_);
    continuation = other.continuation;
    lists = other.lists;
    return *this;
}

LegendData::~LegendData() {
    setActiveNoun(nullptr);
}

void LegendData::setActiveNoun(BaseNoun* noun) {
    if (noun != nullptr) {
        noun->addReference();
    }
    if (activeNoun_ != nullptr) {
        activeNoun_->dropReference();
    }
    activeNoun_ = noun;
}

void releaseAndEraseRange(NounVector& nouns, int from, int to) {
    const int size = static_cast<int>(nouns.size());
    from = std::clamp(from, 0, size);
    to = std::clamp(to, from, size);
    for (int i = from; i < to; ++i) {
        nouns[static_cast<std::size_t>(i)]->dropReference();
    }
    nouns.erase(nouns.begin() + from, nouns.begin() + to);
}

} // namespace orvane
