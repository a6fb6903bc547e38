#pragma once

// A relation a document's window record collects until the document is
// saved: the related file and how it came about.

#include <cstdint>
#include <string>
#include <utility>

namespace orvane::watcher {

class FileRelation {
public:
    // Save-as to the same extension (a revision), save-as to another one (a
    // rendition); export, place and insert-picture dialogs keep their
    // dialog kind and are not reported.
    static constexpr std::int32_t kSavedAsRevision = 1;
    static constexpr std::int32_t kSavedAsRendition = 3;

    FileRelation(std::u16string path, std::int32_t relation)
        : path_(std::move(path)), relation_(relation) {}
    virtual ~FileRelation() = default;

    const std::u16string& path() const { return path_; }
    std::int32_t relation() const { return relation_; }

private:
    std::u16string path_;
    std::int32_t relation_;
};

} // namespace orvane::watcher
