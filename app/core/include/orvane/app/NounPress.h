#pragma once

// Packed nouns pressed small, for lists that hold many rows. The rows of a
// kind are pressed against a dictionary: the first noun of that kind the
// process pressed. What nouns of a kind share (the type, the common part of
// their addresses and folders, the words of their digests) then costs a few
// bytes a row instead of a few hundred.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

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

private:
    struct Dictionary;
    std::once_flag made_;
    Dictionary* dictionary_ = nullptr;
};

} // namespace orvane::app
