// The title a PDF gives itself, read as PDF viewers read it.

#include "orvane/watcher/PdfTitle.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vestrel/testing/OnePagePdf.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher::testing {
namespace {

using vestrel::testing::onePagePdf;

// The title a PDF gives itself, as a viewer shows it: plain or in UTF-16,
// none for a PDF without one or for bytes that are no PDF.
TEST(PdfTitleTest, APdfsOwnTitleIsReadAsItsViewersShowIt) {
    const struct {
        const char* what;
        std::string bytes;
        std::u16string title;
    } cases[] = {
        {"a plain title", onePagePdf("(Annual Budget Overview)"), u"Annual Budget Overview"},
        {"a title in UTF-16", onePagePdf("<FEFF00C9007400E900200032003000320036>"), u"Été 2026"},
        {"no title", onePagePdf(), u""},
        {"no PDF", "Annual Budget Overview\n", u""},
        {"nothing", "", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pdfTitleOfBytes(c.bytes), c.title) << c.what;
    }
    vestrel::testing::TempFolder folder;
    const auto file = folder.path() / "budget-2026.pdf";
    std::ofstream(file) << onePagePdf("(Annual Budget Overview)");
    EXPECT_EQ(pdfTitleOf(file), u"Annual Budget Overview");
    EXPECT_EQ(pdfTitleOf(folder.path() / "missing.pdf"), u"");
}

} // namespace
} // namespace orvane::watcher::testing
