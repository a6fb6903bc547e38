#pragma once

#include <string>

// GMime's own spelling of its type, declared here to keep its headers out
// of ours.
// NOLINTBEGIN(bugprone-reserved-identifier)
typedef struct _GMimeStream GMimeStream;
// NOLINTEND(bugprone-reserved-identifier)

namespace orvane::platform::mapi::maildir {

// A message as the parser reads it: its bytes, with the NULs of its header
// blocks read as blanks (see HeaderScan). The blocks are found while the
// parser reads, so the file is read once on the way through and a large
// attachment is never held whole; the parser waits for a header block only
// until its end is read. The stream seeks, and its substreams, which keep
// the parts' contents, read the file again when they are read, mended alike.
// The stream takes the descriptor; its reference is the caller's.
GMimeStream* mendedStream(int fd);
GMimeStream* mendedStream(std::string bytes);

} // namespace orvane::platform::mapi::maildir
