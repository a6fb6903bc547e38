#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::mapi::maildir {

// Where each message of one Maildir folder lies, by its unique name: its
// place "new/<name>" or "cur/<name>", whose name carries the flags after
// the unique part. The watch keeps this for every message of every folder
// for as long as the server runs, so it is held compactly: in the order of
// the unique names, in blocks of a few dozen places, each place written as
// what differs from the one before it (neighbours share their folder, most
// of their time stamp, their host and often their flags).
class FolderFiles {
public:
    // "1700000000.M1P2.host:2,RS" -> "1700000000.M1P2.host".
    static std::string_view uniqueOf(std::string_view name);

    FolderFiles() = default;
    // The places as listed; of two places of one message the later is kept.
    explicit FolderFiles(const std::vector<std::string>& places);
    // The same from the places as listed, each followed by a '\0', so that a
    // folder of any size is indexed without a string made for each of its
    // messages.
    explicit FolderFiles(const std::string& listed);

    // The place of the message, empty when it has none.
    std::string find(std::string_view unique) const;
    // Puts the message at place; answers where it lay before, empty when it
    // is new.
    std::string put(std::string_view place);
    // Takes the message at place out; false when it lies elsewhere or
    // nowhere.
    bool erase(std::string_view place);
    std::size_t size() const { return size_; }
    // Every place, in the order of the messages' unique names.
    std::vector<std::string> places() const;

private:
    struct Block {
        std::string bytes; // the places, each after the one before it
        std::size_t count = 0;
    };

    static Block encode(const std::string_view* first, std::size_t count);
    static Block encode(const std::vector<std::string>& places, std::size_t from,
                        std::size_t count);
    static std::vector<std::string> decode(const Block& block);
    static std::string_view firstOf(const Block& block);
    // The block where unique lies or would lie.
    std::size_t blockFor(std::string_view unique) const;

    std::vector<Block> blocks_;
    std::size_t size_ = 0;
};

} // namespace orvane::platform::mapi::maildir
