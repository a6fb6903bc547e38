#pragma once

// The title a PDF gives itself in its document information, which PDF
// viewers show in their window's title instead of the file's name. Read
// with Poppler, as the viewers themselves read it.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::watcher {

// The title of the PDF file; empty when it has none, or is no PDF that can
// be read.
std::u16string pdfTitleOf(const std::filesystem::path& file);
// The same of a PDF's bytes.
std::u16string pdfTitleOfBytes(std::string_view bytes);

} // namespace orvane::watcher
