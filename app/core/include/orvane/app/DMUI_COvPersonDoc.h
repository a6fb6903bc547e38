#pragma once

#include "orvane/app/DMUI_CDocManager.h"

#include <cstddef>
#include <orvane/model/BaseNoun.h>
#include <string>
#include <string_view>
#include <vestrel/BaseError.h>

namespace orvane::app {

class DocumentFrame;

// The person document (".psn"): a noun vector as its noun-vector text. It
// is also the in-memory form of the nouns of a drag. Errors are reported
// and returned; a failed load keeps the nouns it had.
class DMUI_COvPersonDoc {
public:
    explicit DMUI_COvPersonDoc(DocumentFrame& frame) : frame_(frame) {}
    ~DMUI_COvPersonDoc();
    DMUI_COvPersonDoc(const DMUI_COvPersonDoc&) = delete;
    DMUI_COvPersonDoc& operator=(const DMUI_COvPersonDoc&) = delete;

    // The document's nouns, each with one reference of the document's own.
    const NounVector& nouns() const { return nouns_; }
    // Replaces the nouns, taking one reference each.
    void setNouns(const NounVector& nouns);
    // The nouns selected in the list of the pane the frame shows.
    void takeSelection();
    // The names joined by a line feed, in vector order.
    std::u16string getNounNames() const;
    // Enough bytes for the noun-vector text: each noun's measured "noun"
    // element plus one.
    std::size_t getXmlSizeHint() const;

    // Reads a noun vector from the text without any further effect; the
    // error is reported unless report is false.
    vestrel::BaseError* loadNouns(std::string_view text, bool report = true);
    // The nouns as noun-vector text; empty on error.
    vestrel::BaseError* storeNouns(std::string& text) const;
    // loadNouns, then a single read noun becomes active and is shown in
    // the combo.
    vestrel::BaseError* load(std::string_view text);

    // Reads the file (at most kMaxDocumentBytes) and loads it.
    vestrel::BaseError* open(const std::u16string& path);
    // Writes the nouns; the old file stays as it was when writing fails.
    vestrel::BaseError* save(const std::u16string& path) const;

private:
    DocumentFrame& frame_;
    NounVector nouns_;
};

} // namespace orvane::app
