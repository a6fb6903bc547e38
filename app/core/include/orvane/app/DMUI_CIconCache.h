#pragma once

// The process-wide list of 16 x 16 noun icons. The desktop is asked at most
// once per file extension (A to Z compared without case); the built-in
// pictures share the key list, so an extension equal to one of their names
// gets that picture. Indexes stay valid until clear, so items keep them.

#include "orvane/app/IconSource.h"

#include <string>
#include <vector>

namespace orvane {
class BaseNoun;
}

namespace orvane::app {

class DMUI_CIconCache {
public:
    static constexpr int kIconWidth = 16;
    static constexpr int kIconHeight = 16;

    DMUI_CIconCache() = default;
    DMUI_CIconCache(const DMUI_CIconCache&) = delete;
    DMUI_CIconCache& operator=(const DMUI_CIconCache&) = delete;
    ~DMUI_CIconCache() { clear(); }

    // The one cache of the program.
    static DMUI_CIconCache& shared();

    // Clears the cache and uses the new source (null: no icons at all).
    void setIconSource(IconSource* source);
    IconSource* iconSource() const { return source_; }

    // -1 for none: a file by its name's extension, a project by the project
    // document's extension, a person 1, a message 0, anything else -1.
    int iconIndexForNoun(const BaseNoun* noun);
    int iconIndexForExtension(std::u16string_view path);
    void clear();

    const std::vector<std::u16string>& keys() const { return keys_; }

private:
    void addBuiltInsWhenEmpty();

    IconSource* source_ = nullptr;
    std::vector<std::u16string> keys_;
};

} // namespace orvane::app
