#pragma once

#include "orvane/app/DMUI_CDocManager.h"
#include "orvane/app/DMUI_COvProjectDoc.h"
#include "orvane/app/DocumentTemplate.h"

#include <string>

namespace orvane::app {

// Registers the project document with the document manager; the first
// template, so it also takes the files of every foreign extension.
class DMUI_COvProjectTemplate : public DocumentTemplate {
public:
    explicit DMUI_COvProjectTemplate(DMUI_COvProjectDoc& document) : document_(document) {}
    std::u16string extension() const override;
    // The one project document lives as long as the program.
    bool newDocument() override { return true; }
    bool openDocument(const std::u16string& path) override;

private:
    DMUI_COvProjectDoc& document_;
};

} // namespace orvane::app
