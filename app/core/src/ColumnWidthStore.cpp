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

} // namespace orvane::app
