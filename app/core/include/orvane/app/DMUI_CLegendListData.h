#pragma once

// One row's item of a legend list: the shown noun, the texts the row draws
// (read from the noun once, when the item is made), and the bookkeeping of
// the row. A list of many rows packs its items' nouns (packNoun): a row
// then holds its noun packed and pressed (NounPress), a couple of hundred
// bytes, beside the texts its kind keeps; the noun is made again when
// asked for and kept from then on.

#include "orvane/model/BaseNoun.h"
#include "orvane/model/PackedNoun.h"
#include "vestrel/Ref.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::app {

class DMUI_CLegendListData {
public:
    DMUI_CLegendListData() = default;
    // Every field; the copy shares the noun (packed or not).
    DMUI_CLegendListData(const DMUI_CLegendListData& other);
    DMUI_CLegendListData& operator=(const DMUI_CLegendListData&) = delete;
    virtual ~DMUI_CLegendListData();
    // Rows made while a legend's rows are made come from their store.
    static void* operator new(std::size_t size);
    static void operator delete(void* item) noexcept;

    // A copy of the same kind.
    virtual std::unique_ptr<DMUI_CLegendListData> clone() const = 0;
    // Holds the new noun (null allowed) and lets go of the old one; the
    // kinds read their texts afterwards.
    virtual void setNoun(BaseNoun* noun);
    // Null without a noun, or when a packed noun cannot be made again.
    BaseNoun* noun() const;
    // The noun for a caller that keeps it: the one the row holds, else one
    // made again that the row does not keep, so that handing out many rows
    // (a whole selection) leaves them packed. Null as noun() is.
    vestrel::Ref<BaseNoun> handOutNoun() const;
    // Holds the noun packed and lets go of it; copies share it, packed or
    // made again. A noun that does not pack is kept as it is.
    void packNoun();
    // Holds the packed noun of the kind given (a legend index) in place of
    // any other; copies share it.
    void holdPacked(const PackedNoun& packed, int kind);
    // A string property of the noun, read from its packed form while the
    // noun has not been made again; empty without one.
    std::u16string nounString(const char* key) const;
    // An integer property of the noun, read as nounString reads: as the
    // noun gives it (-1 where it has none), 0 without a noun.
    std::int64_t nounInt64(const char* key) const;
    // Keeps the texts with the noun, compactly (a kind's texts are set once,
    // as the item reads its noun, before it is packed); keptText(i) gives
    // the i-th again, empty when there is none. The text at index shared,
    // one that many rows repeat, is kept once for all of them.
    void keepTexts(std::initializer_list<std::u16string_view> texts,
                   std::size_t shared = std::u16string_view::npos);
    std::u16string keptText(std::size_t index) const;
    // The text type-ahead matches, lowered: the row's first column.
    virtual std::u16string typeAheadKey() const = 0;

    // A pixel measure as a row keeps it: rows are many, and no measure
    // they keep comes near the bound (a row is at most 255 pixels high,
    // and a longer text's height counts as that).
    static std::int16_t pixels(int measure);

private:
    // The kept texts and the packed noun pressed, in one block
    // that copies share.
    class Held;
    // Replaces the block with one of the noun, the texts and the pressed
    // noun given.
    void hold(vestrel::Ref<BaseNoun> noun, std::string_view texts, std::string_view pressed,
              std::uint8_t kind, std::uint8_t lifted);
    std::string_view texts() const;
    // The index-th kept text's bytes where it is kept as UTF-8.
    std::optional<std::string_view> keptUtf8(std::size_t index) const;
    std::optional<PackedNoun> packed() const;
    // First, so that the fields below and a kind's own small ones fill one
    // 8-byte word after it: a big legend holds hundreds of thousands of rows.
    Held* held_ = nullptr;

public:
    // Measured height of the row's text in pixels (see pixels).
    std::int16_t textHeight = 0;
    // Width of the first column's text plus 2, stored when the row is
    // drawn selected; double clicks are hit-tested against it.
    std::int16_t nameWidth = 0;
    // The row shows its whole text.
    bool expanded = false;
    // The row's height must be computed again before it is drawn.
    bool needsMeasure = true;
};

} // namespace orvane::app
