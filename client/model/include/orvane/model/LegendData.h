#pragma once

// One part of a legend as the server delivers it: the active noun and the
// related messages, files and people, each list with its signal-bar level.
// Both records hold one reference on every noun they list and give them
// back when they go; a copy takes references of its own.

#include "orvane/model/BaseNoun.h"
#include "orvane/model/PackedNoun.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

class LegendNounList {
public:
    LegendNounList() = default;
    LegendNounList(const LegendNounList& other);
    LegendNounList& operator=(const LegendNounList& other);
    ~LegendNounList();

    void setSignalLevel(float value) { level = value; }
    // The related nouns in the server's order, for filling and reading.
    NounVector& nouns() { return nouns_; }
    const NounVector& nouns() const { return nouns_; }

    // The signal-bar level as the server sent it.
    float level = 0.0f;
    // How many nouns the server sent for this list.
    std::int32_t count = 0;
    // Nouns the server sent, held packed after those in nouns(), for a
    // processor that takes them so (a row makes its noun when it needs
    // it); copies share them.
    std::shared_ptr<const std::vector<PackedNoun>> packed;

private:
    NounVector nouns_;
};

// Index of each list in LegendData::lists.
enum LegendIndex : int { kMessageLegend = 0, kFileLegend = 1, kPeopleLegend = 2 };

class LegendData {
public:
    LegendData() = default;
    LegendData(const LegendData& other);
    LegendData& operator=(const LegendData& other);
    ~LegendData();

    // Takes a reference on the new noun before releasing the old one, so
    // setting the noun that is already active is safe; null is allowed.
    void setActiveNoun(BaseNoun* noun);
    BaseNoun* getActiveNoun() const { return activeNoun_; }

    // The request text for the next part; empty when no part follows.
    std::u16string continuation;
    std::array<LegendNounList, 3> lists;

private:
    BaseNoun* activeNoun_ = nullptr;
};

// Releases the elements from, from + 1, ..., to - 1 and closes the gap.
// Indices are clipped to the vector.
void releaseAndEraseRange(NounVector& nouns, int from, int to);

} // namespace orvane
