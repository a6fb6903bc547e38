#pragma once

// The text of a large mailbox's messages as varied as a person's mail:
// senders with display names in several scripts (Latin with and without
// accents, Cyrillic, Greek, Chinese, Japanese, Korean, Arabic), written as
// mail programs write them (RFC 2047 words where not ASCII, some with no
// name at all, some "Last, First"); subjects of one word to a long line in
// those scripts; bodies of one line to hundreds, some with an HTML part,
// replies quoting what they answer; threads that reply to earlier messages
// (In-Reply-To, References, "Re:" and its local forms); copies to others;
// attachments of several kinds and names, some named in other scripts. The
// same seed and the same calls give the same text.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace orvane::platform::mapi {

class VariedLetters {
public:
    explicit VariedLetters(int senders);

    // Sender 0 is the busiest; every other number is one person, the same
    // one at every call.
    [[nodiscard]] std::string senderAddress(int sender) const;
    // The From or To field's value for the sender: name and address.
    [[nodiscard]] std::string mailbox(int sender) const;

    struct Letter {
        int number = 0;
        std::time_t when = 0;
        std::string from;
        std::string to;
        bool received = true;
        // Zero for none; the attachments' total size otherwise.
        std::size_t attachmentBytes = 0;
    };

    // The whole message file for the letter, its subject, thread, body and
    // copies drawn from random.
    std::string text(const Letter& letter, std::mt19937& random);

private:
    struct Thread {
        std::string subject;
        std::string references;
    };

    std::string subject(std::mt19937& random);
    static std::string body(std::mt19937& random, int lines, const std::string& quoted);

    int senders_;
    // The latest threads, which later messages answer.
    std::vector<Thread> threads_;
    std::size_t nextThread_ = 0;
};

} // namespace orvane::platform::mapi
