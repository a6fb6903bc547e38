#pragma once

// Packed nouns pressed small, for lists that hold many rows. The rows of a
// kind are pressed against a dictionary trained on the first few hundred
// nouns of that kind the process pressed (those are kept as they are).
// What nouns of a kind share (the type, the common part of their addresses
// and folders, the words of their digests) then costs a few bytes a row
// instead of a few hundred.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::app {

class NounPress {
public:
    // One press per kind of row (a legend index), for the process's life.
    static NounPress& forKind(int kind);

    NounPress() = default;
    ~NounPress();
    NounPress(const NounPress&) = delete;
    NounPress& operator=(const NounPress&) = delete;

    // Appends the packed bytes pressed.
    void press(std::string_view packed, std::string& into);
    // The packed bytes again; nothing when the pressed bytes are not.
    std::optional<std::string> unpress(std::string_view pressed) const;

    // The nouns the dictionary is trained on. Mail as varied as a person's
    // (thousands of senders, subjects and digests in several scripts)
    // shares more with a few hundred earlier messages than with a few; a
    // dictionary trained on them (32 KB, kept for the process's life)
    // pressed its rows about a tenth smaller than the 256 nouns themselves
    // as the dictionary (about 150 KB).
    static constexpr int kSamples = 512;

private:
    struct Dictionary;
    std::mutex sampling_;
    std::string samples_;
    std::vector<std::size_t> sampleSizes_;
    int sampled_ = 0;
    std::atomic<Dictionary*> dictionary_{nullptr};
};

} // namespace orvane::app
