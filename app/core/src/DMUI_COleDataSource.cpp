#include "orvane/app/DMUI_COleDataSource.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/DMUI_COvPersonDoc.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ProgramStrings.h"

#include <orvane/xml/NounXml.h>
#include <vestrel/TextEncoding.h>

namespace orvane::app {
namespace {

constexpr std::size_t kMaxFileNameBytes = 255;

bool isDroppedFromFileName(char16_t c) {
    if (c < 0x20 || c == 0x7F) {
        return true;
    }
    switch (c) {
    case u':':
    case u'*':
    case u'?':
    case u'>':
    case u'<':
    case u'"':
    case u'|':
    case u'/':
    case u'\\':
        return true;
    default:
        return false;
    }
}

std::size_t utf8Length(std::u16string_view text) {
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8).size();
}

} // namespace

std::optional<std::u16string> personFileName(std::u16string_view nounName) {
    const std::u16string extension = u"." + loadString(kStringPersonExtension);
    std::u16string stem;
    for (char16_t c : nounName) {
        if (!isDroppedFromFileName(c)) {
            stem += c;
        }
    }
    const std::size_t room = kMaxFileNameBytes - utf8Length(extension);
    while (!stem.empty() && utf8Length(stem) > room) {
        stem.pop_back();
        // Never leave half of a surrogate pair behind.
        if (!stem.empty() && stem.back() >= 0xD800 && stem.back() <= 0xDBFF) {
            stem.pop_back();
        }
    }
    std::u16string name = stem + extension;
    if (name.empty() || name == u"." || name == u"..") {
        return std::nullopt;
    }
    return name;
}

DMUI_COleDataSource::DMUI_COleDataSource(const NounVector& nouns, bool offerFiles,
                                         DMUI_COvPersonDoc& document) {
    for (BaseNoun* noun : nouns) {
        if (noun != nullptr) {
            noun->addReference();
            nouns_.push_back(noun);
        }
    }
    offersFiles_ = offerFiles && !nouns_.empty() && nouns_.front()->isPerson();
    document.setNouns(nouns_);
    hasNounData_ = document.storeNouns(nounData_) == nullptr;
    namesText_ = vestrel::toNarrow(document.getNounNames(), vestrel::kEncodingUtf8);
}

DMUI_COleDataSource::~DMUI_COleDataSource() {
    BaseNoun::releaseAll(nouns_);
}

std::optional<std::u16string> DMUI_COleDataSource::fileName(std::size_t index) const {
    if (index >= fileCount()) {
        return std::nullopt;
    }
    return personFileName(nouns_[index]->getName());
}

vestrel::BaseError* DMUI_COleDataSource::fileContents(std::size_t index, std::string& bytes) const {
    bytes.clear();
    if (index >= fileCount()) {
        return new DMUI_CError(kErrorWritingFile);
    }
    if (vestrel::BaseError* cause = nounsToXmlText(NounVector{nouns_[index]}, bytes)) {
        bytes.clear();
        vestrel::BaseError* error = new DMUI_CError(kErrorWritingFile, cause);
        error->report();
        return error;
    }
    return nullptr;
}

} // namespace orvane::app
