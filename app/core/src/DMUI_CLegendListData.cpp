#include "orvane/app/DMUI_CLegendListData.h"

#include "orvane/app/NounPress.h"
#include "orvane/model/LegendData.h"
#include "orvane/model/WireText.h"
#include "vestrel/TextEncoding.h"

#include <cstring>

namespace orvane::app {

namespace {

// A kept text is its form's mark, its length in bytes (seven bits a byte)
// and its bytes: UTF-8 where the text is well formed, else its UTF-16 code
// units as they are.
constexpr char kUtf8 = 'u';
constexpr char kUtf16 = 'w';

void appendLength(std::size_t length, std::string& out) {
    while (length >= 0x80) {
        out.push_back(static_cast<char>((length & 0x7f) | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<char>(length));
}

// The length at position, moving past it; 0 when the bytes end first.
std::size_t readLength(std::string_view bytes, std::size_t& position) {
    std::size_t length = 0;
    for (int shift = 0; position < bytes.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[position++]);
        length |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            return length;
        }
    }
    return 0;
}

void appendText(std::u16string_view text, std::string& out) {
    if (const std::optional<std::string> utf8 = vestrel::toUtf8Strict(text)) {
        out.push_back(kUtf8);
        appendLength(utf8->size(), out);
        out.append(*utf8);
        return;
    }
    out.push_back(kUtf16);
    appendLength(text.size() * sizeof(char16_t), out);
    out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// The text at position, moving past it.
std::u16string readText(std::string_view bytes, std::size_t& position) {
    if (position >= bytes.size()) {
        return {};
    }
    const char form = bytes[position++];
    const std::size_t length = std::min(readLength(bytes, position), bytes.size() - position);
    const std::string_view text = bytes.substr(position, length);
    position += length;
    if (form == kUtf8) {
        return vestrel::fromUtf8Strict(text).value_or(std::u16string{});
    }
    std::u16string units(text.size() / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), text.data(), units.size() * sizeof(char16_t));
    return units;
}

int pressKind(const BaseNoun& noun) {
    if (noun.isMessage()) {
        return kMessageLegend;
    }
    return noun.isPerson() ? kPeopleLegend : kFileLegend;
}

} // namespace

void DMUI_CLegendListData::setNoun(BaseNoun* noun) {
    held_.reset();
    if (noun != nullptr) {
        held_ = std::make_shared<Held>();
        held_->noun = vestrel::Ref<BaseNoun>::retain(noun);
    }
}

void DMUI_CLegendListData::keepTexts(std::initializer_list<std::u16string_view> texts) {
    if (!held_) {
        held_ = std::make_shared<Held>();
    }
    std::string bytes;
    for (const std::u16string_view text : texts) {
        appendText(text, bytes);
    }
    // Texts go before the packed noun, whether it is packed yet or not.
    held_->bytes.replace(0, held_->nounAt, bytes);
    held_->nounAt = static_cast<std::uint32_t>(bytes.size());
    held_->bytes.shrink_to_fit();
}

std::u16string DMUI_CLegendListData::keptText(std::size_t index) const {
    if (!held_) {
        return {};
    }
    const std::string_view texts = std::string_view(held_->bytes).substr(0, held_->nounAt);
    std::size_t position = 0;
    for (std::size_t skipped = 0; skipped < index && position < texts.size(); ++skipped) {
        readText(texts, position);
    }
    return readText(texts, position);
}

std::optional<PackedNoun> DMUI_CLegendListData::packed() const {
    if (!held_ || !held_->packed) {
        return std::nullopt;
    }
    std::optional<std::string> bytes =
        NounPress::forKind(held_->kind)
            .unpress(std::string_view(held_->bytes).substr(held_->nounAt));
    if (!bytes) {
        return std::nullopt;
    }
    return PackedNoun::fromBytes(std::move(*bytes));
}

BaseNoun* DMUI_CLegendListData::noun() const {
    if (!held_) {
        return nullptr;
    }
    if (!held_->noun && held_->packed) {
        BaseNoun* made = nullptr;
        const std::optional<PackedNoun> packedNoun = packed();
        if (packedNoun && packedNoun->unpack(made) == nullptr) {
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
    const std::optional<PackedNoun> packedNoun = packed();
    if (!packedNoun || packedNoun->unpack(made) != nullptr) {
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
    const std::optional<PackedNoun> packedNoun = packed();
    const std::optional<std::string> bytes =
        packedNoun ? packedNoun->stringMember(key) : std::nullopt;
    return bytes ? fromCarriedUtf8(*bytes) : std::u16string();
}

void DMUI_CLegendListData::packNoun() {
    if (!held_ || !held_->noun || held_->packed) {
        return;
    }
    const std::optional<PackedNoun> packedNoun = PackedNoun::pack(*held_->noun);
    if (!packedNoun) {
        return;
    }
    held_->kind = static_cast<std::uint8_t>(pressKind(*held_->noun));
    held_->bytes.resize(held_->nounAt);
    NounPress::forKind(held_->kind).press(packedNoun->bytes(), held_->bytes);
    held_->bytes.shrink_to_fit();
    held_->packed = true;
    held_->noun = {};
}

} // namespace orvane::app
