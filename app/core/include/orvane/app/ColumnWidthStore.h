#pragma once

// The column widths of each pane kind in the registry: below the user's
// "SOFTWARE\Vestrel" key, one key per pane kind ("Orvane\Columns\File" and
// so on) and one DWORD value per column named after its title, holding the
// column's width entry as a signed number.

#include "orvane/app/DMUI_CColumnInfo.h"
#include "orvane/platform/registry/RegistryKey.h"

#include <string_view>
#include <vector>

namespace orvane::app {

class ColumnWidthStore {
public:
    // currentUser: the root of the user's hive.
    explicit ColumnWidthStore(platform::registry::RegistryKey currentUser)
        : root_(std::move(currentUser)) {}

    // Every column but the first takes its stored entry; a missing key or
    // value, a value that is not four bytes, and a percentage outside 0 to
    // 100 keep the built-in entry. The icon column's value is never applied.
    void load(std::u16string_view columnsKey, std::vector<DMUI_CColumnInfo>& columns) const;
    // Writes every column's entry, the first one included. Failures are
    // silent: the widths are a convenience.
    void save(std::u16string_view columnsKey, const std::vector<DMUI_CColumnInfo>& columns,
              const std::vector<int>& widths) const;
    // The column a pane is sorted by and the direction (1 or -1), kept
    // beside its widths under "Sort" so that a restart shows the order the
    // user chose; loadSort leaves both as they are when nothing usable is
    // stored (a column beyond count, a direction other than 1 or -1).
    void loadSort(std::u16string_view columnsKey, int count, int& key, int& direction) const;
    void saveSort(std::u16string_view columnsKey, int key, int direction) const;

private:
    platform::registry::RegistryKey root_;
};

} // namespace orvane::app
