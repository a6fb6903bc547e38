#include "orvane/app/ColumnWidthStore.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace orvane::app {

namespace reg = platform::registry;

namespace {

std::u16string keyPath(std::u16string_view columnsKey) {
    return u"SOFTWARE\\Vestrel\\" + std::u16string(columnsKey);
}

// The pane's sort order, in a key of its own beside its columns' key.
std::u16string sortKeyPath(std::u16string_view columnsKey) {
    return keyPath(columnsKey) + u"\\Sort";
}

constexpr std::u16string_view kSortColumn = u"Column";
constexpr std::u16string_view kSortDirection = u"Direction";

} // namespace

void ColumnWidthStore::load(std::u16string_view columnsKey,
                            std::vector<DMUI_CColumnInfo>& columns) const {
    reg::RegistryKey key;
    if (root_.create(keyPath(columnsKey), reg::KeyOptions::nonVolatile, reg::kKeyAllAccess, key) !=
        reg::kErrorSuccess) {
        return;
    }
    for (std::size_t i = 1; i < columns.size(); ++i) {
        reg::RegistryValue value;
        if (key.queryValue(columns[i].name, value) != reg::kErrorSuccess ||
            value.data.size() != 4) {
            continue;
        }
        std::int32_t stored = 0;
        std::memcpy(&stored, value.data.data(), sizeof stored);
        // A stored percentage beyond these bounds would make the column fixed
        // or push the others out of the header.
        if (stored >= 0 && stored <= 100) {
            columns[i].width = stored;
        }
    }
}

void ColumnWidthStore::save(std::u16string_view columnsKey,
                            const std::vector<DMUI_CColumnInfo>& columns,
                            const std::vector<int>& widths) const {
    reg::RegistryKey key;
    if (root_.create(keyPath(columnsKey), reg::KeyOptions::nonVolatile, reg::kKeyAllAccess, key) !=
        reg::kErrorSuccess) {
        return;
    }
    for (std::size_t i = 0; i < columns.size() && i < widths.size(); ++i) {
        key.setDword(columns[i].name, static_cast<std::uint32_t>(widths[i]));
    }
}

void ColumnWidthStore::loadSort(std::u16string_view columnsKey, int count, int& key,
                                int& direction) const {
    reg::RegistryKey sort;
    if (root_.open(sortKeyPath(columnsKey), reg::kKeyRead, sort) != reg::kErrorSuccess) {
        return;
    }
    std::uint32_t column = 0;
    std::uint32_t way = 0;
    if (sort.getDword(kSortColumn, column) != reg::kErrorSuccess ||
        sort.getDword(kSortDirection, way) != reg::kErrorSuccess) {
        return;
    }
    const auto signedWay = static_cast<std::int32_t>(way);
    if (column >= static_cast<std::uint32_t>(count) || (signedWay != 1 && signedWay != -1)) {
        return;
    }
    key = static_cast<int>(column);
    direction = signedWay;
}

void ColumnWidthStore::saveSort(std::u16string_view columnsKey, int key, int direction) const {
    reg::RegistryKey sort;
    if (key < 0 || root_.create(sortKeyPath(columnsKey), reg::KeyOptions::nonVolatile,
                                reg::kKeyAllAccess, sort) != reg::kErrorSuccess) {
        return;
    }
    sort.setDword(kSortColumn, static_cast<std::uint32_t>(key));
    sort.setDword(kSortDirection, static_cast<std::uint32_t>(direction));
}

} // namespace orvane::app
