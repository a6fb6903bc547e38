// generate_maildir DIR: writes the sample mail (a few hundred generated
// messages, some with attachments) as a Maildir++ tree into DIR, which must
// not exist yet, so nobody's mail is ever written over.

#include "orvane/platform/mapi/sample/MaildirGenerator.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_maildir DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code error;
    if (std::filesystem::exists(root, error) || error) {
        std::fprintf(stderr, "generate_maildir: %s exists already; nothing written\n", argv[1]);
        return 1;
    }
    // Written aside and moved in whole, so an interrupted run leaves no half
    // tree under the final name.
    const std::filesystem::path aside = root.string() + ".partial";
    std::filesystem::remove_all(aside, error);
    try {
        orvane::platform::mapi::generateMaildir(aside, orvane::platform::mapi::kSampleMail);
        std::filesystem::rename(aside, root);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "generate_maildir: %s\n", failure.what());
        std::filesystem::remove_all(aside, error);
        return 1;
    }
    return 0;
}
