// generate_maildir DIR: writes the sample mail (a few hundred generated
// messages, some with attachments) as a Maildir++ tree into DIR, which must
// not exist yet, so nobody's mail is ever written over.
// generate_maildir --messages N [--varied] DIR: the large mailbox of N
// messages instead (100000 for the full size), with what it wrote on standard
// output; --varied writes its messages as varied as a person's mail.
// generate_maildir --new-mail N TAG DIR: N new messages in the inbox of the
// generated tree DIR, named after TAG.

#include "orvane/platform/mapi/sample/LargeMailbox.h"
#include "orvane/platform/mapi/sample/MaildirGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace {

namespace fs = std::filesystem;
namespace mapi = orvane::platform::mapi;

int usage() {
    std::fprintf(stderr, "usage: generate_maildir [--messages N [--varied]] DIR\n"
                         "       generate_maildir --new-mail N TAG DIR\n");
    return 2;
}

bool positive(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 10'000'000) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

int generate(const fs::path& root, int messages, bool varied = false) {
    std::error_code error;
    if (fs::exists(root, error) || error) {
        std::fprintf(stderr, "generate_maildir: %s exists already; nothing written\n",
                     root.c_str());
        return 1;
    }
    // Written aside and moved in whole, so an interrupted run leaves no half
    // tree under the final name.
    const fs::path aside = root.string() + ".partial";
    fs::remove_all(aside, error);
    try {
        if (messages == 0) {
            mapi::generateMaildir(aside, mapi::kSampleMail);
        } else {
            mapi::LargeMailboxShape shape = mapi::LargeMailboxShape::scaledTo(messages);
            shape.varied = varied;
            const mapi::LargeMailboxTotals totals = mapi::generateLargeMailbox(aside, shape);
            std::printf("%d messages, %d with attachments (%d of 1-8 MB), %ju bytes\n",
                        totals.messages, totals.withAttachments, totals.bigAttachments,
                        totals.bytes);
        }
        fs::rename(aside, root);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "generate_maildir: %s\n", failure.what());
        fs::remove_all(aside, error);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Mail is private: every folder written is 0700, every file 0600.
    ::umask(077);
    int count = 0;
    // A folder whose name starts with "-" is named "./-…": an option this
    // program does not know is refused rather than written as a mailbox.
    if (argc == 2 && argv[1][0] != '-') {
        return generate(argv[1], 0);
    }
    if (argc == 4 && std::strcmp(argv[1], "--messages") == 0 && positive(argv[2], count)) {
        return generate(argv[3], count);
    }
    if (argc == 5 && std::strcmp(argv[1], "--messages") == 0 && positive(argv[2], count) &&
        std::strcmp(argv[3], "--varied") == 0) {
        return generate(argv[4], count, true);
    }
    if (argc == 5 && std::strcmp(argv[1], "--new-mail") == 0 && positive(argv[2], count)) {
        const fs::path root = argv[4];
        if (!fs::is_directory(root / "new")) {
            std::fprintf(stderr, "generate_maildir: %s is not a Maildir\n", argv[4]);
            return 1;
        }
        try {
            mapi::deliverNewMail(root, count, argv[3]);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "generate_maildir: %s\n", failure.what());
            return 1;
        }
        return 0;
    }
    return usage();
}
