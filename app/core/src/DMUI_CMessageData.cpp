#include "orvane/app/DMUI_CMessageData.h"

#include "orvane/app/ItemDateFormatter.h"
#include "orvane/app/ListText.h"
#include "orvane/model/Message.h"

namespace orvane::app {

DMUI_CMessageData::DMUI_CMessageData(BaseNoun* noun) {
    DMUI_CMessageData::setNoun(noun);
}

std::unique_ptr<DMUI_CLegendListData> DMUI_CMessageData::clone() const {
    auto copy = std::make_unique<DMUI_CMessageData>(*this);
    copy->fetching = false;
    return copy;
}

void DMUI_CMessageData::setNoun(BaseNoun* noun) {
    DMUI_CLegendListData::setNoun(noun);
    if (noun == nullptr || !noun->isMessage()) {
        return;
    }
    const auto* message = static_cast<const Message*>(noun);
    subject = message->getSubject();
    sender = message->getSender();
    bodyText = cleanPreviewText(message->getBodyText());
    size = static_cast<std::int32_t>(message->getSize());
    date = message->getDate();
}

std::u16string DMUI_CMessageData::getDigest() const {
    return cleanPreviewText(nounString("Digest"));
}

std::u16string DMUI_CMessageData::getPreviewSource() const {
    return fullTextLoaded ? bodyText : getDigest();
}

void DMUI_CMessageData::setPreviewSource(std::u16string_view text) {
    bodyText = cleanPreviewText(text);
}

std::u16string DMUI_CMessageData::getDateText() const {
    return ItemDateFormatter::shared().format(date);
}

std::u16string DMUI_CMessageData::typeAheadKey() const {
    return removeReplyMarks(lowerAscii(subject));
}

} // namespace orvane::app
