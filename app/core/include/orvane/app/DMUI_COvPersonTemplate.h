#pragma once

#include "orvane/app/DMUI_CDocManager.h"
#include "orvane/app/DMUI_COvPersonDoc.h"
#include "orvane/app/DocumentTemplate.h"

#include <string>

namespace orvane::app {

// Registers the person document with the document manager.
class DMUI_COvPersonTemplate : public DocumentTemplate {
public:
    explicit DMUI_COvPersonTemplate(DMUI_COvPersonDoc& document) : document_(document) {}
    std::u16string extension() const override;
    // The person document keeps its nouns until its next load.
    bool newDocument() override { return true; }
    bool openDocument(const std::u16string& path) override;

private:
    DMUI_COvPersonDoc& document_;
};

} // namespace orvane::app
