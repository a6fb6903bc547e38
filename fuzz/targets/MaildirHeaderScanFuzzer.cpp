// The Maildir parser's header scan with bounds small enough for short
// inputs to reach them: the first bytes choose the bounds and the piece
// size, the rest is the message. Whatever the bytes, what the parser is
// given maps back onto the message consistently and no header block given
// is larger than its bound.

#include "HeaderScan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using orvane::platform::mapi::maildir::HeaderScan;

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    HeaderScan::Bounds bounds;
    bounds.field = 1 + data[0] % 64;
    bounds.block = bounds.field + 1 + data[1] % 192;
    bounds.fields = 1 + data[2] % 16;
    const std::size_t piece = 1 + data[3] % 97;
    const std::string_view message(reinterpret_cast<const char*>(data) + 4, size - 4);

    HeaderScan scan(bounds);
    std::size_t lastSettled = 0;
    for (std::size_t at = 0; at < message.size(); at += piece) {
        scan.feed(message.substr(at, piece));
        check(scan.settled() >= lastSettled && scan.settled() <= at + piece);
        lastSettled = scan.settled();
    }
    scan.finish();
    check(scan.settled() == message.size());

    // The parser's bytes, run by run, as the stream serves them.
    std::string given;
    const std::size_t total = scan.settledOutput();
    check(total <= message.size() + message.size() / 2 + 1);
    while (given.size() < total) {
        const HeaderScan::Run run = scan.runAt(given.size());
        if (run.lineEnd) {
            given.push_back('\n');
            continue;
        }
        check(run.length > 0 && run.file < message.size());
        const std::size_t length =
            std::min({run.length, total - given.size(), message.size() - run.file});
        check(length > 0);
        check(scan.outputOf(run.file) == given.size());
        std::string bytes(message.substr(run.file, length));
        scan.mend(run.file, bytes.data(), bytes.size());
        given += bytes;
    }
    check(given.size() == total);
    // The message's first header block, up to its blank line (nothing but
    // carriage returns before its line end), within bounds and without NULs.
    std::size_t headEnd = 0;
    while (headEnd < given.size()) {
        const std::size_t lineEnd = given.find('\n', headEnd);
        const std::size_t blank = given.find_first_not_of('\r', headEnd);
        if (lineEnd == std::string::npos || blank == lineEnd) {
            break;
        }
        headEnd = lineEnd + 1;
    }
    check(headEnd <= bounds.block);
    check(given.substr(0, headEnd).find('\0') == std::string::npos);
    return 0;
}
