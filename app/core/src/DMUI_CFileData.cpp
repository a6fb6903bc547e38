#include "orvane/app/DMUI_CFileData.h"

#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/ItemDateFormatter.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ListText.h"
#include "orvane/app/ProgramStrings.h"
#include "orvane/model/FileInstance.h"

namespace orvane::app {

DMUI_CFileData::DMUI_CFileData(BaseNoun* noun) {
    DMUI_CFileData::setNoun(noun);
}

std::unique_ptr<DMUI_CLegendListData> DMUI_CFileData::clone() const {
    return std::make_unique<DMUI_CFileData>(*this);
}

void DMUI_CFileData::setNoun(BaseNoun* noun) {
    DMUI_CLegendListData::setNoun(noun);
    if (noun == nullptr || !noun->isFileInstance()) {
        return;
    }
    const auto* file = static_cast<const FileInstance*>(noun);
    relationship = file->getHowRelated();
    name = file->getName();
    hasSize = file->hasSize();
    size = hasSize ? static_cast<std::uint32_t>(file->getSize()) : 0;
    hasDate = file->hasLastModified();
    lastModified = hasDate ? file->getLastModified() : vestrel::DateTime{};
    iconIndex = name.empty() ? -1 : DMUI_CIconCache::shared().iconIndexForNoun(noun);
}

std::u16string DMUI_CFileData::getDateText() const {
    if (!hasDate) {
        return loadString(kStringUnknown);
    }
    return ItemDateFormatter::shared().format(lastModified);
}

std::u16string DMUI_CFileData::getSizeText() const {
    if (!hasSize) {
        return loadString(kStringUnknown);
    }
    return formatFileSize(size);
}

std::u16string DMUI_CFileData::typeAheadKey() const {
    return lowerAscii(name);
}

} // namespace orvane::app
