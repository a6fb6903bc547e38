#pragma once

#include "orvane/app/DocumentTemplate.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane::app {

// The program's document manager: a new document renews every template's
// document; opening a file renews them all first, then opens it in the
// template of its extension, or in the first template when no template
// takes that extension.
class DMUI_CDocManager {
public:
    // Shows a message box with an OK button.
    using MessageBox = std::function<void(const std::u16string&)>;

    explicit DMUI_CDocManager(MessageBox messageBox) : messageBox_(std::move(messageBox)) {}

    // Templates are kept in the order added; the caller keeps them alive.
    void addTemplate(DocumentTemplate& documentTemplate);
    const std::vector<DocumentTemplate*>& templates() const { return templates_; }

    // Without templates shows "Failed to create empty document." and stops.
    void onFileNew();
    // Extensions are compared without regard to case. False without
    // templates or when the template fails to open the file.
    bool openDocumentFile(const std::u16string& path);

private:
    MessageBox messageBox_;
    std::vector<DocumentTemplate*> templates_;
};

} // namespace orvane::app
