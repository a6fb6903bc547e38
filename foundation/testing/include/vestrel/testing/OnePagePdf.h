#pragma once

// A PDF of one blank page, as the tests give it to viewers: without a
// title of its own, or with one (a PDF string as it stands in the file:
// "(text)" or a hex string "<FEFF...>"), which viewers show instead of the
// file's name.

#include <string>

namespace vestrel::testing {

inline std::string onePagePdf(const std::string& titleString = {}) {
    std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\n"
                      "endobj\n";
    if (titleString.empty()) {
        return pdf + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    }
    return pdf + "4 0 obj\n<< /Title " + titleString +
           " >>\nendobj\ntrailer\n<< /Root 1 0 R /Info 4 0 R >>\n%%EOF\n";
}

} // namespace vestrel::testing
