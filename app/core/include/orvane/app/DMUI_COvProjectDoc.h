#pragma once

#include "orvane/app/DMUI_CDocManager.h"

#include <string>
#include <string_view>
#include <vestrel/BaseError.h>

namespace orvane::app {

class DocumentFrame;

// The project document (".ovn"): one noun as its noun text. Saving stores
// the active noun as a project; opening makes the stored noun active.
// Errors are reported and returned; an error changes nothing on screen.
class DMUI_COvProjectDoc {
public:
    explicit DMUI_COvProjectDoc(DocumentFrame& frame) : frame_(frame) {}

    // A project or person file is read (at most kMaxDocumentBytes) and its
    // one noun, named after the file, becomes active. Any other file is
    // never read: it becomes the active file noun by its name.
    vestrel::BaseError* open(const std::u16string& path);
    // Stores the active noun: a project as it is, anything else as a new
    // project that points at it, named after the file and shown in the
    // combo. The old file stays as it was when writing fails.
    vestrel::BaseError* save(const std::u16string& path);

    // The save command's file name: ".ovn" added unless the chosen name
    // already has that extension (in any case).
    static std::u16string savePath(std::u16string_view chosen);

private:
    DocumentFrame& frame_;
};

} // namespace orvane::app
