#include "orvane/app/FileLegendCtrlModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ListText.h"
#include "orvane/app/PathFunctions.h"

#include <orvane/platform/shell/OpenFailure.h>

namespace orvane::app {

namespace {

std::u16string withoutSemicolons(std::u16string text) {
    std::erase(text, u';');
    return text;
}

int byValue(bool aFirst, bool equal) {
    return equal ? 0 : (aFirst ? 1 : -1);
}

} // namespace

FileLegendCtrlModel::FileLegendCtrlModel()
    : LegendKindCtrlModel(Look{DMUI_CIconCache::kIconWidth, DMUI_CIconCache::kIconHeight, 1}) {}

bool FileLegendCtrlModel::takesNoun(const BaseNoun& noun) const {
    return noun.isFileInstance();
}

std::vector<std::u16string> FileLegendCtrlModel::cellTexts(const DMUI_CFileData& item) const {
    return {item.getName(), item.getDateText(), item.getSizeText(), item.getRelationship()};
}

int FileLegendCtrlModel::compareKind(int key, const DMUI_CFileData& first,
                                     const DMUI_CFileData& second, int /*dataIndexA*/,
                                     int /*dataIndexB*/) const {
    switch (key) {
    case 1:
        return -compareText(lowerAscii(first.name), lowerAscii(second.name));
    case 2:
        return byValue(first.lastModified < second.lastModified,
                       first.lastModified == second.lastModified);
    case 3: {
        // As signed numbers: files of 2 GiB and more sort before small ones.
        const auto sizeA = static_cast<std::int32_t>(first.size);
        const auto sizeB = static_cast<std::int32_t>(second.size);
        return byValue(sizeA < sizeB, sizeA == sizeB);
    }
    case 4:
        return -compareText(withoutSemicolons(lowerAscii(first.relationship)),
                            withoutSemicolons(lowerAscii(second.relationship)));
    default:
        return -compareText(lowerAscii(getPathExtension(first.name)),
                            lowerAscii(getPathExtension(second.name)));
    }
}

int FileLegendCtrlModel::drawListItem(Rect& rect, int dataIndex, bool selected, bool full,
                                      RowPaint& paint) {
    DMUI_CFileData* item = kindItemAt(dataIndex);
    return item == nullptr ? 0
                           : drawOneLineRow(rect, *item, selected, full, IconList::noun,
                                            item->iconIndex, LastCell::toRowEnd, paint);
}

void FileLegendCtrlModel::doubleClick(Point p) {
    auto* item = static_cast<DMUI_CFileData*>(openZoneItem(p));
    if (item == nullptr || pane() == nullptr) {
        return;
    }
    vestrel::BaseError* error = pane()->openSelectedNouns();
    if (error == nullptr) {
        return;
    }
    const vestrel::BaseError* innermost = error;
    while (innermost->getPreviousError() != nullptr) {
        innermost = innermost->getPreviousError();
    }
    // A file that is there but whose program is missing or failed is not
    // "not found": the headline says it could not be opened, the cause why.
    const bool programFailed = innermost->getPackage() == platform::shell::kOpenFailurePackage &&
                               innermost->getId() != platform::shell::kFileMissingId;
    vestrel::BaseError* shown =
        new DMUI_CError(programFailed ? kErrorCannotOpenFile : kErrorFileNotFound, error);
    shown->addParameter(u"file", item->getName());
    shown->report();
}

} // namespace orvane::app
