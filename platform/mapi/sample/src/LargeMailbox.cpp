#include "orvane/platform/mapi/sample/LargeMailbox.h"

#include "orvane/platform/mapi/sample/MaildirGenerator.h"
#include "orvane/platform/mapi/sample/VariedLetters.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace orvane::platform::mapi {

namespace fs = std::filesystem;

namespace {

struct FolderShare {
    const char* dir;
    int perMille;
};

// The inbox first, the sent folder second; the rest in descending size.
constexpr std::array<FolderShare, 14> kFolders{{{"", 300},
                                                {".Sent", 120},
                                                {".Archive", 150},
                                                {".Archive.2024", 90},
                                                {".Archive.2023", 70},
                                                {".Projects", 60},
                                                {".Projects.Orvane", 50},
                                                {".Lists", 40},
                                                {".Lists.Debian", 40},
                                                {".Newsletters", 20},
                                                {".Family", 20},
                                                {".Travel", 15},
                                                {".Receipts", 15},
                                                {".Work", 10}}};
constexpr int kSentFolder = 1;
// The newest generated message; one message every five minutes before it.
constexpr std::time_t kNewest = 1797238800;
constexpr std::time_t kSpacing = 300;
constexpr int kMegabyte = 1 << 20;

const char* const kWords[] = {"budget", "plan",  "review", "meeting", "draft",
                              "Grüße",  "layer", "crawl",  "store",   "release"};

// Whether item i of n is one of the k spread evenly among them.
bool spread(std::int64_t i, std::int64_t n, std::int64_t k) {
    return n > 0 && (i + 1) * k / n != i * k / n;
}

std::string senderAddress(int sender) {
    return sender == 0 ? std::string(kLargeMailboxBusiest)
                       : "person" + std::to_string(sender) + "@large.example";
}

std::string senderName(int sender) {
    return sender == 0 ? std::string("Busy Bee") : "Person " + std::to_string(sender);
}

struct Letter {
    std::time_t when = 0;
    std::string from;
    std::string fromName;
    std::string to;
    std::string subject;
    int bodyLines = 3;
    std::size_t attachmentBytes = 0;
};

std::string body(const Letter& letter, std::mt19937& random) {
    std::string text;
    for (int i = 0; i < letter.bodyLines; ++i) {
        for (int w = 0; w < 10; ++w) {
            text += kWords[random() % 10];
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

std::string messageText(const Letter& letter, int number, std::mt19937& random) {
    std::string text = "From: \"" + letter.fromName + "\" <" + letter.from + ">\nTo: " + letter.to +
                       "\nSubject: " + letter.subject + "\nDate: " + mailDate(letter.when) +
                       "\nMessage-ID: <" + std::to_string(number) +
                       "@large.example>\nMIME-Version: 1.0\n";
    if (letter.attachmentBytes == 0) {
        return text +
               "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n" +
               body(letter, random);
    }
    // Base64 lines of 76 characters, as mail programs write them.
    static const std::string kLine =
        "QmVuY2htYXJrIGF0dGFjaG1lbnQgZGF0YSBmb3IgdGhlIE1haWxkaXIgcHJvdmlkZXIuIE1vcmUu\n";
    text += "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
            "Content-Type: text/plain; charset=utf-8\n\n" +
            body(letter, random) +
            "--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
            "Content-Disposition: attachment; filename=\"data" +
            std::to_string(number) + ".bin\"\n\n";
    text.reserve(text.size() + letter.attachmentBytes + kLine.size() + 8);
    for (std::size_t written = 0; written < letter.attachmentBytes; written += kLine.size()) {
        text += kLine;
    }
    return text + "--b--\n";
}

void writeFile(const fs::path& file, const std::string& text, std::time_t when) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), file.string());
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), file.string());
        }
        done += static_cast<std::size_t>(n);
    }
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

fs::path folderPath(const fs::path& root, const char* dir) {
    fs::path folder = *dir == '\0' ? root : root / dir;
    for (const char* sub : {"tmp", "new", "cur"}) {
        fs::create_directories(folder / sub);
    }
    return folder;
}

// Each message's folder, spread so that every folder's mail spans the year.
std::vector<int> folderOfEach(int messages) {
    std::vector<int> folders(static_cast<std::size_t>(messages));
    for (int n = 0; n < messages; ++n) {
        int slot = static_cast<int>((static_cast<std::int64_t>(n) * 7919) % 1000);
        int folder = 0;
        while (slot >= kFolders[static_cast<std::size_t>(folder)].perMille) {
            slot -= kFolders[static_cast<std::size_t>(folder)].perMille;
            ++folder;
        }
        folders[static_cast<std::size_t>(n)] = folder;
    }
    return folders;
}

} // namespace

LargeMailboxShape LargeMailboxShape::scaledTo(int messages) {
    const LargeMailboxShape full;
    auto scale = [&](int count) {
        return static_cast<int>(static_cast<std::int64_t>(count) * messages / full.messages);
    };
    LargeMailboxShape shape;
    shape.messages = messages;
    shape.senders = std::max(2, scale(full.senders));
    shape.busiestSender = scale(full.busiestSender);
    shape.bigAttachments = scale(full.bigAttachments);
    return shape;
}

LargeMailboxTotals generateLargeMailbox(const fs::path& root, const LargeMailboxShape& shape) {
    std::mt19937 random(23);
    const std::vector<int> folders = folderOfEach(shape.messages);
    const auto sent = std::count(folders.begin(), folders.end(), kSentFolder);
    const std::int64_t received = shape.messages - sent;
    const std::int64_t ownerWanted =
        static_cast<std::int64_t>(shape.ownerPerMille) * shape.messages / 1000;
    const std::int64_t ownerReceived = std::max<std::int64_t>(0, ownerWanted - sent);
    const int withAttachments = shape.messages / 10;
    std::vector<fs::path> paths;
    for (const FolderShare& folder : kFolders) {
        paths.push_back(folderPath(root, folder.dir));
    }
    std::vector<std::time_t> newest(paths.size(), 0);
    LargeMailboxTotals totals;
    std::int64_t receivedIndex = 0;
    std::int64_t otherIndex = 0;
    VariedLetters varied(shape.senders);
    // Apart from the default draws, which so stay the same with or without.
    std::mt19937 variedRandom(31);
    for (int n = 0; n < shape.messages; ++n) {
        const int folder = folders[static_cast<std::size_t>(n)];
        Letter letter;
        letter.when = kNewest - static_cast<std::time_t>(n) * kSpacing;
        letter.bodyLines = 3 + static_cast<int>(random() % 150);
        if (folder == kSentFolder) {
            letter.from = kLargeMailboxOwner;
            letter.fromName = "Olga Owner";
            const int to =
                1 + static_cast<int>(random() % static_cast<unsigned>(shape.senders - 1));
            letter.to = "\"" + senderName(to) + "\" <" + senderAddress(to) + ">";
            if (shape.varied) {
                letter.to = varied.mailbox(to);
            }
        } else {
            int sender = 0;
            if (!spread(receivedIndex, received, shape.busiestSender)) {
                // Everyone writes once; after that a few write far more often than most.
                const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random);
                sender = otherIndex < shape.senders - 1
                             ? static_cast<int>(otherIndex) + 1
                             : 1 + static_cast<int>((shape.senders - 1) * std::pow(u, 1.5));
                sender = std::min(sender, shape.senders - 1);
                ++otherIndex;
            }
            letter.from = senderAddress(sender);
            letter.fromName = senderName(sender);
            if (shape.varied) {
                letter.from = varied.mailbox(sender);
            }
            letter.to = spread(receivedIndex, received, ownerReceived)
                            ? std::string("\"Olga Owner\" <") + kLargeMailboxOwner + ">"
                            : "<list" + std::to_string(n % 7) + "@lists.example>";
            ++receivedIndex;
        }
        letter.subject = (n % 3 == 0 ? "RE: " : "") + std::string(kWords[random() % 10]) + " " +
                         kWords[random() % 10] + " " + std::to_string(n);
        if (n % 10 == 0) {
            const int attachment = n / 10;
            const bool big = spread(attachment, withAttachments, shape.bigAttachments);
            letter.attachmentBytes =
                big ? kMegabyte + (static_cast<std::size_t>(attachment) * 2654435761U) %
                                      (7 * static_cast<std::size_t>(kMegabyte))
                    : 2048 + (static_cast<std::size_t>(attachment) * 40503U) % (28 * 1024);
            ++totals.withAttachments;
            totals.bigAttachments += big ? 1 : 0;
        }
        const std::string text =
            !shape.varied
                ? messageText(letter, n, random)
                : varied.text({.number = n,
                               .when = letter.when,
                               .from = folder == kSentFolder ? "Olga Owner <" + letter.from + ">"
                                                             : letter.from,
                               .to = letter.to,
                               .received = folder != kSentFolder,
                               .attachmentBytes = letter.attachmentBytes},
                              variedRandom);
        const std::string name =
            std::to_string(letter.when) + ".M" + std::to_string(n) + "P1.large";
        const fs::path& dir = paths[static_cast<std::size_t>(folder)];
        newest[static_cast<std::size_t>(folder)] =
            std::max(newest[static_cast<std::size_t>(folder)], letter.when);
        writeFile(n % 50 == 0 ? dir / "new" / name : dir / "cur" / (name + ":2,S"), text,
                  letter.when);
        ++totals.messages;
        totals.bytes += text.size();
    }
    // A directory's time is that of the last message delivered into it.
    for (std::size_t folder = 0; folder < paths.size(); ++folder) {
        for (const char* sub : {"new", "cur"}) {
            const timespec times[2] = {{newest[folder], 0}, {newest[folder], 0}};
            ::utimensat(AT_FDCWD, (paths[folder] / sub).c_str(), times, 0);
        }
    }
    return totals;
}

void deliverNewMail(const fs::path& root, int count, const std::string& tag) {
    std::mt19937 random(29);
    const fs::path inbox = folderPath(root, "");
    // After every generated message and after any mail delivered before.
    const std::time_t first = std::max(::time(nullptr), kNewest + 3600);
    for (int i = 0; i < count; ++i) {
        Letter letter;
        letter.when = first + i;
        letter.from = senderAddress(1 + i % 50);
        letter.fromName = senderName(1 + i % 50);
        letter.to = std::string("\"Olga Owner\" <") + kLargeMailboxOwner + ">";
        letter.subject = "new " + tag + " " + std::to_string(i);
        const std::string name =
            std::to_string(letter.when) + ".M" + std::to_string(i) + "P2." + tag;
        writeFile(inbox / "new" / name, messageText(letter, 1'000'000 + i, random), letter.when);
    }
}

} // namespace orvane::platform::mapi
