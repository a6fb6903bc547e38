#include "orvane/watcher/PdfTitle.h"

#include <climits>
#include <memory>
#include <poppler-document.h>
#include <poppler-global.h>
#include <vestrel/TextEncoding.h>

namespace orvane::watcher {

namespace {

// Poppler says what it finds wrong in a file on stderr; a file the user
// opened elsewhere is none of the watcher's business to complain about.
void keepQuiet(const std::string& /*message*/, void* /*closure*/) {}

std::u16string titleOf(poppler::document* document) {
    if (document == nullptr) {
        return {};
    }
    const std::unique_ptr<poppler::document> owner(document);
    if (owner->is_locked()) {
        return {};
    }
    const auto bytes = owner->get_title().to_utf8();
    return vestrel::fromNarrow(std::string_view(bytes.data(), bytes.size()),
                               vestrel::kEncodingUtf8);
}

void quietOnce() {
    static const bool quiet = [] {
        poppler::set_debug_error_function(keepQuiet, nullptr);
        return true;
    }();
    (void)quiet;
}

} // namespace

std::u16string pdfTitleOf(const std::filesystem::path& file) {
    quietOnce();
    return titleOf(poppler::document::load_from_file(file.string()));
}

std::u16string pdfTitleOfBytes(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    quietOnce();
    return titleOf(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
}

} // namespace orvane::watcher
