#pragma once

// A large generated mailbox, shaped like a busy person's: 14 folders of
// uneven size, thousands of senders of whom one is far busier than the rest,
// the owner's own address on most messages, every tenth message with an
// attachment and a few of those attachments megabytes large. Every count
// scales with the number of messages, so a benchmark can run at 100,000 or
// at a small fraction of it; the same number gives the same tree.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::platform::mapi {

struct LargeMailboxShape {
    int messages = 100'000;
    int folders = 14;
    int senders = 4'984;
    // Messages of the one busiest sender.
    int busiestSender = 3'860;
    // Attachments of 1 to 8 MB; every other tenth message has a small one.
    int bigAttachments = 142;
    // Of every 1,000 messages, how many carry the owner's address.
    int ownerPerMille = 862;
    // The messages' text as varied as a person's mail (VariedLetters.h):
    // the same folders, dates, senders and attachment sizes as without.
    bool varied = false;

    // The shape above at another number of messages, every count in
    // proportion (at least one sender besides the busiest).
    static LargeMailboxShape scaledTo(int messages);
};

// The owner's address, whose legend is the largest of the mailbox.
inline constexpr const char* kLargeMailboxOwner = "owner@large.example";
// The busiest sender's address.
inline constexpr const char* kLargeMailboxBusiest = "busiest@large.example";

struct LargeMailboxTotals {
    int messages = 0;
    int withAttachments = 0;
    int bigAttachments = 0;
    std::uintmax_t bytes = 0;
};

// Writes the tree into root (which may exist; files of the same names are
// written over). Each file's time is its message's date, one message every
// few minutes going back from a fixed day, newest in the inbox.
LargeMailboxTotals generateLargeMailbox(const std::filesystem::path& root,
                                        const LargeMailboxShape& shape);

// Adds count new messages to the inbox's new/ with file times after every
// generated one (and after each earlier call's), as mail that arrived while
// the system was not running.
void deliverNewMail(const std::filesystem::path& root, int count, const std::string& tag);

} // namespace orvane::platform::mapi
