#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::mapi::maildir {

// Where each message of one Maildir folder lies, by its unique name: its
// place "new/<name>" or "cur/<name>", whose name carries the flags after
// the unique part. Every place is kept in one buffer, so that a folder of
// tens of thousands of messages costs little more than the text of its
// names and leaves no scattered allocations behind when it changes.
class FolderFiles {
public:
    // "1700000000.M1P2.host:2,RS" -> "1700000000.M1P2.host".
    static std::string_view uniqueOf(std::string_view name);

    FolderFiles() = default;
    // The places as listed; of two places of one message the later is kept.
    explicit FolderFiles(const std::vector<std::string>& places);
    // The same from the places as listed, each followed by a '\0': the
    // buffer becomes the index's own, so a folder of any size is indexed
    // without a string made for each of its messages.
    explicit FolderFiles(std::string listed);

    // The place of the message, empty when it has none.
    std::string find(std::string_view unique) const;
    // Puts the message at place; answers where it lay before, empty when it
    // is new.
    std::string put(std::string_view place);
    // Takes the message at place out; false when it lies elsewhere or
    // nowhere.
    bool erase(std::string_view place);
    std::size_t size() const { return starts_.size(); }
    // Every place, in the order of the messages' unique names.
    std::vector<std::string_view> places() const;

private:
    std::string_view placeAt(std::size_t index) const;
    // The first index whose unique name is not before unique.
    std::size_t lowerBound(std::string_view unique) const;
    void compactWhenMostlyDead();

    std::string text_; // the places, each followed by a '\0'
    std::vector<std::uint32_t> starts_;
    std::size_t dead_ = 0; // bytes of places taken out
};

} // namespace orvane::platform::mapi::maildir
