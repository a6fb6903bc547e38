#include "orvane/app/FileLegendCtrlModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/DMUI_CFileData.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ListText.h"
#include "orvane/app/PathFunctions.h"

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

FileLegendCtrlModel::FileLegendCtrlModel() {
    iconWidth = DMUI_CIconCache::kIconWidth;
    iconHeight = DMUI_CIconCache::kIconHeight;
    linesPerItem = 1;
}

DMUI_CFileData* FileLegendCtrlModel::fileAt(int dataIndex) const {
    return static_cast<DMUI_CFileData*>(itemAt(dataIndex));
}

int FileLegendCtrlModel::addNoun(BaseNoun* noun) {
    return addItemOf<DMUI_CFileData>(noun, noun != nullptr && noun->isFileInstance());
}

bool FileLegendCtrlModel::measureColumns(int dataIndex, std::vector<unsigned>& widths) {
    const DMUI_CFileData* item = fileAt(dataIndex);
    if (item == nullptr) {
        return false;
    }
    widths.push_back(24);
    widths.push_back(textWidth(item->getName()) + 12);
    widths.push_back(textWidth(item->getDateText()) + 12);
    widths.push_back(textWidth(item->getSizeText()) + 12);
    widths.push_back(textWidth(item->getRelationship()) + 18);
    return true;
}

void FileLegendCtrlModel::updateItemHeight(int dataIndex) {
    measureOneLine(dataIndex);
}

int FileLegendCtrlModel::compareItems(int key, int a, int b) const {
    const DMUI_CFileData* first = fileAt(a);
    const DMUI_CFileData* second = fileAt(b);
    if (first == nullptr || second == nullptr) {
        return 0;
    }
    switch (key) {
    case 1:
        return -compareText(lowerAscii(first->name), lowerAscii(second->name));
    case 2:
        return byValue(first->lastModified < second->lastModified,
                       first->lastModified == second->lastModified);
    case 3: {
        // As signed numbers: files of 2 GiB and more sort before small ones.
        const auto sizeA = static_cast<std::int32_t>(first->size);
        const auto sizeB = static_cast<std::int32_t>(second->size);
        return byValue(sizeA < sizeB, sizeA == sizeB);
    }
    case 4:
        return -compareText(withoutSemicolons(lowerAscii(first->relationship)),
                            withoutSemicolons(lowerAscii(second->relationship)));
    default:
        return -compareText(lowerAscii(getPathExtension(first->name)),
                            lowerAscii(getPathExtension(second->name)));
    }
}

int FileLegendCtrlModel::drawListItem(Rect& rect, int dataIndex, bool selected, bool full,
                                      RowPaint& paint) {
    DMUI_CFileData* item = fileAt(dataIndex);
    if (item == nullptr) {
        return 0;
    }
    const int e1 = edge(1);
    const int e2 = edge(2);
    const int e3 = edge(3);
    if (full) {
        rect.left += 1;
        rect.right -= 1;
        rect.top += 4;
    }
    const int w =
        drawFirstColumn(rect, *item, item->getName(), selected, rect.left < rect.right - 1,
                        IconList::noun, item->iconIndex, paint);
    if (full) {
        drawCell(item->getDateText(), e1, e2, rect.top, paint);
        drawCell(item->getSizeText(), e2, e3, rect.top, paint);
        drawCell(item->getRelationship(), e3, rect.right - 4, rect.top, paint);
    }
    return iconWidth + w + 4;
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
    vestrel::BaseError* shown = new DMUI_CError(kErrorFileNotFound, error);
    shown->addParameter(u"file", item->getName());
    shown->report();
}

} // namespace orvane::app
