#pragma once

#include <cstddef>
#include <optional>
#include <orvane/model/BaseNoun.h>
#include <string>
#include <string_view>
#include <vestrel/BaseError.h>

namespace orvane::app {

class DMUI_COvPersonDoc;

// The program's own drag format: exactly the noun-vector text of the
// dragged nouns.
inline constexpr char kNounMimeType[] = "application/x-orvane-noun";
// The most bytes of that format a drop reads; a real drag of a few
// hundred nouns stays far below.
inline constexpr std::size_t kMaxDragPayloadBytes = 1024u * 1024u;

// A person file's name made from a noun's name: the name, '.', "psn",
// without NUL, control characters, path separators and the characters
// : * ? > < " | (a name of only those still gives ".psn"), cut so that it
// fits a file name (255 bytes of UTF-8) without losing the extension.
// Empty for a result that names no file ("", "." or "..").
std::optional<std::u16string> personFileName(std::u16string_view nounName);

// What a drag of nouns out of a legend list carries: the nouns in the
// program's format (kept in the person document, as dropping reads them),
// their names as text, and, when the first noun is a person, one person
// file per noun rendered only when a receiver asks for it.
class DMUI_COleDataSource {
public:
    // Takes one reference to each noun. A noun vector that cannot be
    // written is reported and leaves the program's format out.
    DMUI_COleDataSource(const NounVector& nouns, bool offerFiles, DMUI_COvPersonDoc& document);
    ~DMUI_COleDataSource();
    DMUI_COleDataSource(const DMUI_COleDataSource&) = delete;
    DMUI_COleDataSource& operator=(const DMUI_COleDataSource&) = delete;

    const NounVector& nouns() const { return nouns_; }
    bool hasNounData() const { return hasNounData_; }
    const std::string& nounData() const { return nounData_; }
    // The names joined by a line feed, UTF-8.
    const std::string& namesText() const { return namesText_; }

    // The person files: none unless offered and the first noun is a person.
    bool offersFiles() const { return offersFiles_; }
    std::size_t fileCount() const { return offersFiles_ ? nouns_.size() : 0; }
    std::optional<std::u16string> fileName(std::size_t index) const;
    // The noun-vector text of noun index alone; the writer's error is
    // reported. An index past the files is an error too.
    vestrel::BaseError* fileContents(std::size_t index, std::string& bytes) const;

private:
    NounVector nouns_;
    bool offersFiles_ = false;
    bool hasNounData_ = false;
    std::string nounData_;
    std::string namesText_;
};

} // namespace orvane::app
