#include "orvane/app/DMUI_CMessageData.h"

#include "orvane/app/ItemDateFormatter.h"
#include "orvane/app/ListText.h"
#include "orvane/model/LegendData.h"
#include "orvane/model/Message.h"

namespace orvane::app {

namespace {

const std::u16string& noText() {
    static const std::u16string empty;
    return empty;
}

// A date packed as its fields in order, twenty bits for the year and eight
// for each other field: a row holds eight bytes of it, not twenty-four.
constexpr std::uint64_t kUnpacked = ~std::uint64_t{0};
constexpr int kFieldBits = 8;
constexpr int kYearBits = 20;

std::uint64_t packDate(const vestrel::DateTime& date) {
    const auto fits = [](std::int32_t field, int bits) {
        return field >= 0 && field < (std::int32_t{1} << bits);
    };
    if (!fits(date.year, kYearBits)) {
        return kUnpacked;
    }
    std::uint64_t packed = static_cast<std::uint64_t>(date.year);
    for (const std::int32_t field : {date.month, date.day, date.hour, date.minute, date.second}) {
        if (!fits(field, kFieldBits)) {
            return kUnpacked;
        }
        packed = (packed << kFieldBits) | static_cast<std::uint64_t>(field);
    }
    return packed;
}

vestrel::DateTime unpackDate(std::uint64_t packed) {
    vestrel::DateTime date;
    for (std::int32_t* field : {&date.second, &date.minute, &date.hour, &date.day, &date.month}) {
        *field = static_cast<std::int32_t>(packed & ((1U << kFieldBits) - 1));
        packed >>= kFieldBits;
    }
    date.year = static_cast<std::int32_t>(packed);
    return date;
}

} // namespace

DMUI_CMessageData::DMUI_CMessageData(BaseNoun* noun) {
    DMUI_CMessageData::setNoun(noun);
}

DMUI_CMessageData::DMUI_CMessageData(const DMUI_CMessageData& other)
    : DMUI_CLegendListData(other), truncated(other.truncated), fullTextLoaded(other.fullTextLoaded),
      fetching(other.fetching), date_(other.date_),
      texts_(other.texts_ ? std::make_unique<Texts>(*other.texts_) : nullptr) {}

// What the rows of a big legend are made of: the row, its kept block and
// the list's pointer to it. The allocator rounds 40 bytes up to 48, and
// 56 up to 64.
static_assert(sizeof(DMUI_CMessageData) <= 40, "a message row grew past 40 bytes");

DMUI_CMessageData::~DMUI_CMessageData() = default;

std::unique_ptr<DMUI_CLegendListData> DMUI_CMessageData::clone() const {
    auto copy = std::make_unique<DMUI_CMessageData>(*this);
    copy->fetching = false;
    return copy;
}

void DMUI_CMessageData::setNoun(BaseNoun* noun) {
    DMUI_CLegendListData::setNoun(noun);
    texts_.reset();
    if (noun == nullptr || !noun->isMessage()) {
        return;
    }
    const auto* message = static_cast<const Message*>(noun);
    readMessage(message->getSubject(), message->getSender(), message->getBodyText(),
                message->getDate());
}

void DMUI_CMessageData::setPackedNoun(const PackedNoun& packed) {
    DMUI_CLegendListData::setNoun(nullptr);
    texts_.reset();
    readMessage(packed.stringProperty(kNameKey), packed.stringProperty(Message::kSenderKey),
                packed.stringProperty(Message::kBodyTextKey),
                packed.dateProperty(Message::kDateKey));
    holdPacked(packed, kMessageLegend);
}

void DMUI_CMessageData::readMessage(std::u16string_view subject, std::u16string_view sender,
                                    std::u16string_view body, const vestrel::DateTime& date) {
    // A mailbox has a few thousand senders for hundreds of thousands of
    // messages.
    keepTexts({subject, sender}, 1);
    if (std::u16string cleaned = cleanPreviewText(body); !cleaned.empty()) {
        texts().body = std::move(cleaned);
    }
    setDate(date);
}

std::int32_t DMUI_CMessageData::size() const {
    if (texts_ && texts_->fetchedSize) {
        return *texts_->fetchedSize;
    }
    return static_cast<std::int32_t>(nounInt64(kSizeKey));
}

void DMUI_CMessageData::setFetchedSize(std::int32_t size) {
    texts().fetchedSize = size;
}

DMUI_CMessageData::Texts& DMUI_CMessageData::texts() {
    if (!texts_) {
        texts_ = std::make_unique<Texts>();
    }
    return *texts_;
}

const std::u16string& DMUI_CMessageData::getDisplayText() const {
    return texts_ ? texts_->display : noText();
}

void DMUI_CMessageData::setDisplayText(std::u16string text) {
    texts().display = std::move(text);
}

const std::u16string& DMUI_CMessageData::getBodyText() const {
    return texts_ ? texts_->body : noText();
}

std::u16string DMUI_CMessageData::getDigest() const {
    return cleanPreviewText(nounString("Digest"));
}

std::u16string DMUI_CMessageData::getPreviewSource() const {
    return fullTextLoaded ? getBodyText() : getDigest();
}

void DMUI_CMessageData::setPreviewSource(std::u16string_view text) {
    texts().body = cleanPreviewText(text);
}

std::u16string DMUI_CMessageData::getDateText() const {
    return ItemDateFormatter::shared().format(getDate());
}

vestrel::DateTime DMUI_CMessageData::getDate() const {
    if (date_ != kUnpacked) {
        return unpackDate(date_);
    }
    return texts_ ? texts_->date : vestrel::DateTime{};
}

void DMUI_CMessageData::setDate(const vestrel::DateTime& date) {
    date_ = packDate(date);
    if (date_ == kUnpacked) {
        texts().date = date;
    }
}

std::u16string DMUI_CMessageData::typeAheadKey() const {
    return removeReplyMarks(lowerAscii(getSubject()));
}

} // namespace orvane::app
