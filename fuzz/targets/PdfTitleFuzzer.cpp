// A PDF the user opened in a viewer, as the window watcher reads its own
// title to tell which of the viewer's open files its window shows: the
// bytes are anyone's.
#include "orvane/watcher/PdfTitle.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::watcher::pdfTitleOfBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
