#include "orvane/app/DMUI_CDocManager.h"

#include "orvane/app/DocumentTemplate.h"
#include "orvane/app/PathFunctions.h"
#include "orvane/app/ProgramStrings.h"

#include <vestrel/WideText.h>

namespace orvane::app {
namespace {

constexpr int kFailedToCreateEmptyDocument = 61700;

} // namespace

void DMUI_CDocManager::addTemplate(DocumentTemplate& documentTemplate) {
    templates_.push_back(&documentTemplate);
}

void DMUI_CDocManager::onFileNew() {
    if (templates_.empty()) {
        if (messageBox_) {
            messageBox_(loadString(kFailedToCreateEmptyDocument));
        }
        return;
    }
    for (DocumentTemplate* documentTemplate : templates_) {
        documentTemplate->newDocument();
    }
}

bool DMUI_CDocManager::openDocumentFile(const std::u16string& path) {
    onFileNew();
    const std::u16string extension = vestrel::toLowerCopy(getPathExtension(path));
    for (DocumentTemplate* documentTemplate : templates_) {
        if (vestrel::toLowerCopy(documentTemplate->extension()) == extension) {
            return documentTemplate->openDocument(path);
        }
    }
    return !templates_.empty() && templates_.front()->openDocument(path);
}

} // namespace orvane::app
