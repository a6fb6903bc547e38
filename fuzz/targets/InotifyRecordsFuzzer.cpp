// inotify's records as the one inotify reader reads them: the names in them
// are other programs' choice, and the reader pairs moves, ends watches and
// notes overflows from them. The records go in through the reader's
// injection, before anything the kernel sends.
#include "orvane/platform/shell/InotifyReader.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/inotify.h>

namespace {

namespace shell = orvane::platform::shell;

// Two watched folders (the first watches get the numbers 1 and 2), so that
// records find a folder as they would in the program.
shell::InotifyReader& reader() {
    static const std::filesystem::path root = [] {
        auto folder = std::filesystem::temp_directory_path() / "inotify-records-fuzzer";
        std::filesystem::create_directories(folder / "a");
        std::filesystem::create_directories(folder / "b");
        return folder;
    }();
    static std::unique_ptr<shell::InotifyReader> made;
    if (!made) {
        shell::InotifyReader::open(made);
        made->watch((root / "a").string(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO);
        made->watch((root / "b").string(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& inotify = reader();
    std::size_t seen = 0;
    const auto handle = [&](const shell::FolderEvent& event) {
        seen += event.path.size() + event.from.size();
    };
    inotify.inject(std::string(reinterpret_cast<const char*>(data), size));
    inotify.read(handle);
    inotify.endMoves(std::chrono::milliseconds(0), handle);
    // An ended watch stays ended; watch both again for the next input.
    if (inotify.folders().size() < 2) {
        const auto root = std::filesystem::temp_directory_path() / "inotify-records-fuzzer";
        inotify.watch((root / "a").string(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO);
        inotify.watch((root / "b").string(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    return 0;
}
