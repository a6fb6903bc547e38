// The column widths as the panes load them from the user's registry hive:
// the input is the hive file, read through the registry layer, and every
// loaded width must be a percentage or the built-in entry.
#include "orvane/app/ColumnWidthStore.h"
#include "orvane/platform/registry/HiveLocations.h"
#include "orvane/platform/registry/RegistryKey.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace reg = orvane::platform::registry;

const reg::HiveLocations& locations() {
    static const reg::HiveLocations made = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvane-column-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        const std::filesystem::path root(pattern);
        reg::HiveLocations hives;
        hives.userFolder = root / "user";
        hives.machineFolder = root / "machine";
        hives.runtimeFolder = root / "runtime";
        for (const auto& folder : {hives.userFolder, hives.machineFolder, hives.runtimeFolder}) {
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        }
        return hives;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const reg::HiveLocations& hives = locations();
    std::filesystem::remove_all(hives.userFolder);
    std::filesystem::create_directories(hives.userFolder);
    std::filesystem::permissions(hives.userFolder, std::filesystem::perms::owner_all);
    {
        std::ofstream hive(hives.userFolder / "hkcu.json", std::ios::binary);
        hive.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::vector<orvane::app::DMUI_CColumnInfo> builtIn = {
        {u" ", -24, 1}, {u"Name", 50, -1}, {u"Date Modified", -120, -1}, {u"Size", 20, -1}};
    std::vector<orvane::app::DMUI_CColumnInfo> columns = builtIn;
    orvane::app::ColumnWidthStore(reg::RegistryKey::root(reg::RootKey::currentUser, hives))
        .load(u"Orvane\\Columns\\File", columns);
    if (columns[0].width != builtIn[0].width) {
        __builtin_trap();
    }
    for (std::size_t i = 1; i < columns.size(); ++i) {
        const int width = columns[i].width;
        if (width != builtIn[i].width && (width < 0 || width > 100)) {
            __builtin_trap();
        }
    }
    return 0;
}
