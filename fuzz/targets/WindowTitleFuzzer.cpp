// A window title as another program sets it, read as the window watcher
// reads it for the document a window shows: the name (and folder) each
// program's title form gives, and whether that name is one of a document
// never saved. The first byte chooses the program, the rest is the title
// in UTF-8.
#include "orvane/watcher/Properties.h"
#include "orvane/watcher/ShellUtilities.h"
#include "orvane/watcher/StringTable.h"
#include "orvane/watcher/TitleRules.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vestrel/TextEncoding.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto& rules = orvane::watcher::Properties::instance();
    rules.loadApplications(orvane::watcher::builtInStrings());
    rules.loadClassLists(orvane::watcher::builtInStrings());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // Every application id the rules know, and one they do not.
    const int applicationId = static_cast<int>(data[0] % 32) - 1;
    const auto title =
        vestrel::fromNarrow(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                            vestrel::kEncodingUtf8);
    const auto name = orvane::watcher::documentNameFromTitle(title, applicationId);
    orvane::watcher::isUnsavedDocumentName(name);
    for (const auto& reading : orvane::watcher::TitleRules::readings(title, applicationId)) {
        if (orvane::watcher::isUnsavedDocumentName(reading.name) &&
            !orvane::watcher::extensionOf(reading.name).empty()) {
            __builtin_trap(); // a name with an extension is a file's
        }
    }
    return 0;
}
