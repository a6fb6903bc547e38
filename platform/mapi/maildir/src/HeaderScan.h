#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvane::platform::mapi::maildir {

// Follows a message's bytes line by line as they are read, to find the
// header blocks that hold a NUL: the message's own, those of the parts of
// its multiparts and those of attached messages. GMime keeps header values
// as C strings, so a NUL would cut a header short; in such a block every
// NUL is read as a blank, which every header takes as a separator and which
// leaves the charset of raw 8-bit headers as it was. A part's header block
// begins after a boundary line of a multipart above it; an attached
// message's after its part's header block. Bodies keep their NULs.
class HeaderScan {
public:
    // A header block whose NULs become blanks, from begin to end.
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // The next bytes of the message.
    void feed(std::string_view bytes);
    // The message ends here.
    void finish();

    // Whether a byte is mended is known for good for every byte before
    // this offset; the bytes from it on may still be in a header block
    // that is not yet read to its end.
    std::size_t settled() const;
    // Makes blanks of the NULs of bytes (which begin at offset in the
    // message) that lie in a mended header block.
    void mend(std::size_t offset, char* bytes, std::size_t size) const;

private:
    // A header block being read, from offset on.
    struct Block {
        std::size_t offset = 0;
        std::string text;
        bool whole = true; // false once it outgrew what is held of a block
    };

    void lineEnded(std::string_view line);
    void takeLine(std::string_view line);
    void endBlock();

    std::vector<Span> mended_;
    std::unordered_set<std::string> boundaries_;
    std::string pending_;       // the start of a line whose end is not read yet
    std::size_t pendingAt_ = 0; // where pending_ begins in the message
    std::size_t fed_ = 0;
    bool inHead_ = true;
    bool inLongLine_ = false;
    bool finished_ = false;
    Block block_;
};

} // namespace orvane::platform::mapi::maildir
