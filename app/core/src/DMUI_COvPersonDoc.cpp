#include "orvane/app/DMUI_COvPersonDoc.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/DocumentFile.h"
#include "orvane/app/DocumentFrame.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ProgramStrings.h"

#include <orvane/xml/NounXml.h>

namespace orvane::app {
namespace {

vestrel::BaseError* reportNew(int stringId, vestrel::BaseError* cause, bool report = true) {
    vestrel::BaseError* error = new DMUI_CError(stringId, cause);
    if (report) {
        error->report();
    }
    return error;
}

} // namespace

DMUI_COvPersonDoc::~DMUI_COvPersonDoc() {
    BaseNoun::releaseAll(nouns_);
}

void DMUI_COvPersonDoc::setNouns(const NounVector& nouns) {
    NounVector taken;
    taken.reserve(nouns.size());
    for (BaseNoun* noun : nouns) {
        if (noun != nullptr) {
            noun->addReference();
            taken.push_back(noun);
        }
    }
    BaseNoun::releaseAll(nouns_);
    nouns_ = std::move(taken);
}

void DMUI_COvPersonDoc::takeSelection() {
    NounVector selected;
    frame_.selectedNouns(selected);
    setNouns(selected);
    BaseNoun::releaseAll(selected);
}

std::u16string DMUI_COvPersonDoc::getNounNames() const {
    std::u16string names;
    for (std::size_t i = 0; i < nouns_.size(); ++i) {
        if (i > 0) {
            names += u'\n';
        }
        names += nouns_[i]->getName();
    }
    return names;
}

std::size_t DMUI_COvPersonDoc::getXmlSizeHint() const {
    std::size_t size = 0;
    for (BaseNoun* noun : nouns_) {
        size += measureNounXml(*noun) + 1;
    }
    return size;
}

vestrel::BaseError* DMUI_COvPersonDoc::loadNouns(std::string_view text, bool report) {
    NounVector read;
    if (vestrel::BaseError* cause = xmlTextToNouns(text, read)) {
        BaseNoun::releaseAll(read);
        return reportNew(kErrorReadingFile, cause, report);
    }
    BaseNoun::releaseAll(nouns_);
    nouns_ = std::move(read);
    return nullptr;
}

vestrel::BaseError* DMUI_COvPersonDoc::storeNouns(std::string& text) const {
    text.clear();
    if (vestrel::BaseError* cause = nounsToXmlText(nouns_, text)) {
        text.clear();
        return reportNew(kErrorWritingFile, cause);
    }
    return nullptr;
}

vestrel::BaseError* DMUI_COvPersonDoc::load(std::string_view text) {
    if (vestrel::BaseError* error = loadNouns(text)) {
        return error;
    }
    if (nouns_.size() == 1) {
        frame_.activateNoun(*nouns_.front(), true);
    }
    return nullptr;
}

vestrel::BaseError* DMUI_COvPersonDoc::open(const std::u16string& path) {
    std::string text;
    if (vestrel::BaseError* cause = readDocumentFile(path, text)) {
        return reportNew(kErrorReadingFile, cause);
    }
    return load(text);
}

vestrel::BaseError* DMUI_COvPersonDoc::save(const std::u16string& path) const {
    std::string text;
    if (vestrel::BaseError* error = storeNouns(text)) {
        return error;
    }
    if (vestrel::BaseError* cause = replaceFileContents(path, text)) {
        return reportNew(kErrorWritingFile, cause);
    }
    return nullptr;
}

} // namespace orvane::app
