#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvane::platform::mapi::maildir {

// Follows a message's bytes line by line as they are read, to decide what
// the parser is given of its header blocks: the message's own, those of the
// parts of its multiparts and those of attached messages. A part's header
// block begins after a boundary line of a multipart above it; an attached
// message's after its part's header block. Bodies pass as they are.
//
// GMime keeps header values as C strings, so a NUL would cut a header
// short: in a header block every NUL is read as a blank, which every header
// takes as a separator and which leaves the charset of raw 8-bit headers as
// it was. GMime also holds a whole header block in memory, header by header:
// what one block gives the parser is bounded (kMaxBlock bytes, kMaxFields
// headers, kMaxField bytes of one header); a longer header is cut, at a
// whole UTF-8 character, and ends with a line end there, and the headers
// past the bounds are left out.
//
// The parser's bytes are thus the message's less what is left out: an
// offset in them is an "output" offset, one in the message a file offset.
class HeaderScan {
public:
    static constexpr std::size_t kMaxBlock = 1024 * 1024;
    static constexpr std::size_t kMaxField = 128 * 1024;
    static constexpr std::size_t kMaxFields = 1000;
    struct Bounds {
        std::size_t block = kMaxBlock;
        std::size_t field = kMaxField;
        std::size_t fields = kMaxFields;
    };

    HeaderScan() = default;
    // Other bounds than the message parser's, for the fuzzer (a field must
    // fit a block).
    explicit HeaderScan(Bounds bounds) : bounds_(bounds) {}

    // The next bytes of the message.
    void feed(std::string_view bytes);
    // The message ends here.
    void finish();

    // What the parser is given is known for good for every byte of the
    // message before this file offset.
    std::size_t settled() const;
    // The output offset of the file offset settled().
    std::size_t settledOutput() const { return outputOf(settled()); }
    // Whether anything of the message was left out so far.
    bool cutAny() const { return !cuts_.empty(); }

    // What lies at an output offset before settledOutput(): the line end put
    // in place of a cut (lineEnd), or the file's bytes from file on, at most
    // length of them before the next cut.
    struct Run {
        bool lineEnd = false;
        std::size_t file = 0;
        std::size_t length = 0;
    };
    Run runAt(std::size_t output) const;
    // The output offset of a file offset that lies outside every cut, or
    // where a cut ends.
    std::size_t outputOf(std::size_t file) const;
    // Makes blanks of the NULs of bytes (which begin at the file offset) that
    // lie in a header block.
    void mend(std::size_t offset, char* bytes, std::size_t size) const;

private:
    // Bytes of the message, from begin to end: header bytes whose NULs are
    // blanks, or bytes left out (a line end in their place when lineEnd).
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    struct Cut {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool lineEnd = false;
        std::size_t output = 0; // the output offset where it begins
    };
    // A header block being read.
    struct Block {
        std::string text; // what is kept of it
        std::size_t fields = 0;
        std::size_t mendedSpan = 0; // 1 + the index of its span in mended_, 0: none yet
    };

    void lineEnded(std::string_view line);
    void takeLine(std::string_view line, std::size_t at);
    // whole: read to its line end (or the message's end).
    void takeHeadLine(std::string_view line, std::size_t at, bool whole);
    void keep(std::string_view line, std::size_t at);
    void leaveOut(std::size_t begin, std::size_t end, bool lineEnd);
    void cutLongHeadLine();
    void endBlock();

    Bounds bounds_;
    std::vector<Span> mended_;
    std::vector<Cut> cuts_;
    std::unordered_set<std::string> boundaries_;
    std::string pending_;       // the start of a line whose end is not read yet
    std::size_t pendingAt_ = 0; // where pending_ begins in the message
    std::size_t fed_ = 0;
    bool inHead_ = true;
    bool inLongLine_ = false;  // skipping a line to its end
    bool cuttingLine_ = false; // ... and leaving it out (the last cut grows with it)
    bool finished_ = false;
    Block block_;
    std::size_t fieldKept_ = 0;
    bool fieldLeftOut_ = false;
};

} // namespace orvane::platform::mapi::maildir
