#include "orvane/app/DMUI_COvProjectDoc.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/DocumentFile.h"
#include "orvane/app/DocumentFrame.h"
#include "orvane/app/FileNoun.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/NounText.h"
#include "orvane/app/PathFunctions.h"
#include "orvane/app/ProgramStrings.h"

#include <orvane/model/Project.h>
#include <vestrel/Ref.h>
#include <vestrel/WideText.h>

namespace orvane::app {
namespace {

vestrel::BaseError* reportNew(int stringId, vestrel::BaseError* cause = nullptr) {
    vestrel::BaseError* error = new DMUI_CError(stringId, cause);
    error->report();
    return error;
}

bool hasExtension(std::u16string_view path, int extensionId) {
    return vestrel::toLowerCopy(getPathExtension(path)) ==
           vestrel::toLowerCopy(loadString(extensionId));
}

} // namespace

vestrel::BaseError* DMUI_COvProjectDoc::open(const std::u16string& path) {
    const std::u16string fileName = getPathFileName(path);
    if (!hasExtension(path, kStringProjectExtension) &&
        !hasExtension(path, kStringPersonExtension)) {
        // Not ours: the file itself becomes the active noun, unread.
        frame_.activateNoun(*fileNounAt(path), true);
        return nullptr;
    }
    std::string text;
    if (vestrel::BaseError* cause = readDocumentFile(path, text)) {
        return reportNew(kErrorReadingFile, cause);
    }
    BaseNoun* noun = nullptr;
    if (readNounText(text, noun) != nullptr || noun == nullptr) {
        return reportNew(kErrorReadingFile);
    }
    // The read noun's reference is in the release pool; the frame keeps its own.
    noun->setName(fileName);
    frame_.activateNoun(*noun, true);
    return nullptr;
}

vestrel::BaseError* DMUI_COvProjectDoc::save(const std::u16string& path) {
    BaseNoun* active = frame_.activeNoun();
    if (active == nullptr) {
        return reportNew(kErrorWritingFile);
    }
    vestrel::Ref<BaseNoun> stored = vestrel::Ref<BaseNoun>::retain(active);
    if (!active->isProject()) {
        auto project = vestrel::Ref<Project>::adopt(new Project());
        project->setNoun(*active);
        project->setName(getPathFileName(path));
        frame_.setComboNoun(*project, true);
        stored = vestrel::Ref<BaseNoun>::retain(project.get());
    }
    std::string text;
    std::size_t length = 0;
    if (vestrel::BaseError* cause = writeNounText(*stored, text, length)) {
        return reportNew(kErrorWritingFile, cause);
    }
    if (vestrel::BaseError* cause =
            replaceFileContents(path, std::string_view(text).substr(0, length))) {
        return reportNew(kErrorWritingFile, cause);
    }
    return nullptr;
}

std::u16string DMUI_COvProjectDoc::savePath(std::u16string_view chosen) {
    if (hasExtension(chosen, kStringProjectExtension)) {
        return std::u16string(chosen);
    }
    return joinFileExtension(chosen, loadString(kStringProjectExtension));
}

} // namespace orvane::app
