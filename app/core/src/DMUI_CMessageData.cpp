#include "orvane/app/DMUI_CMessageData.h"

#include "orvane/app/ItemDateFormatter.h"
#include "orvane/app/ListText.h"
#include "orvane/model/Message.h"

namespace orvane::app {

namespace {

const std::u16string& noText() {
    static const std::u16string empty;
    return empty;
}

} // namespace

DMUI_CMessageData::DMUI_CMessageData(BaseNoun* noun) {
    DMUI_CMessageData::setNoun(noun);
}

DMUI_CMessageData::DMUI_CMessageData(const DMUI_CMessageData& other)
    : DMUI_CLegendListData(other), truncated(other.truncated), fullTextLoaded(other.fullTextLoaded),
      fetching(other.fetching), size(other.size), date(other.date),
      texts_(other.texts_ ? std::make_unique<Texts>(*other.texts_) : nullptr) {}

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
    keepTexts({message->getSubject(), message->getSender()});
    if (std::u16string body = cleanPreviewText(message->getBodyText()); !body.empty()) {
        texts().body = std::move(body);
    }
    size = static_cast<std::int32_t>(message->getSize());
    date = message->getDate();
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
    return ItemDateFormatter::shared().format(date);
}

std::u16string DMUI_CMessageData::typeAheadKey() const {
    return removeReplyMarks(lowerAscii(getSubject()));
}

} // namespace orvane::app
