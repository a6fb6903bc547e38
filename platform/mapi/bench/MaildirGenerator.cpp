#include "MaildirGenerator.h"

#include <cctype>
#include <fstream>
#include <random>
#include <string>

namespace orvane::platform::mapi {

namespace fs = std::filesystem;

namespace {

std::string messageText(int n, std::mt19937& random) {
    static const char* const kNames[] = {"Alice Example", "Bob Builder", "Carol Singer",
                                         "Dörte Müller",  "Eve Adams",   "Frank Ocean"};
    static const char* const kWords[] = {"budget", "plan",  "review", "meeting", "draft",
                                         "Grüße",  "layer", "crawl",  "store",   "release"};
    auto name = [&] { return std::string(kNames[random() % 6]); };
    auto address = [](const std::string& who) {
        std::string local;
        for (char c : who) {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                local += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        return local + "@example.com";
    };
    std::string from = name();
    std::string to = name();
    std::string subject = (n % 3 == 0 ? "RE: " : "") + std::string(kWords[random() % 10]) + " " +
                          kWords[random() % 10] + " " + std::to_string(n);
    std::string body;
    int lines = 3 + static_cast<int>(random() % 40);
    for (int i = 0; i < lines; ++i) {
        for (int w = 0; w < 10; ++w) {
            body += kWords[random() % 10];
            body += ' ';
        }
        body += '\n';
    }
    std::string text = "From: \"" + from + "\" <" + address(from) + ">\nTo: \"" + to + "\" <" +
                       address(to) + ">\nCc: " + address(name()) + "\nSubject: " + subject +
                       "\nDate: Tue, 14 Nov 2023 22:13:20 +0000\nMessage-ID: <" +
                       std::to_string(n) + "@bench.example>\nMIME-Version: 1.0\n";
    if (n % 10 != 0) {
        return text +
               "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n" +
               body;
    }
    // Every tenth message carries a small attachment.
    std::string attachment;
    for (int i = 0; i < 40; ++i) {
        attachment += "QmVuY2htYXJrIGF0dGFjaG1lbnQgZGF0YSBmb3IgdGhlIE1haWxkaXIgcHJvdmlkZXIu\n";
    }
    return text +
           "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
           "Content-Type: text/plain; charset=utf-8\n\n" +
           body +
           "--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment; filename=\"data" +
           std::to_string(n) + ".bin\"\n\n" + attachment + "--b--\n";
}

} // namespace

void generateBenchMaildir(const fs::path& root) {
    std::mt19937 random(17);
    int n = 0;
    for (const auto& [dir, count] : {std::pair{std::string(), kInboxMessages},
                                     std::pair{std::string(".Archive"), kArchiveMessages}}) {
        fs::path folder = dir.empty() ? root : root / dir;
        for (const char* sub : {"tmp", "new", "cur"}) {
            fs::create_directories(folder / sub);
        }
        for (int i = 0; i < count; ++i, ++n) {
            std::string name =
                std::to_string(1700000000 + n) + ".M" + std::to_string(n) + "P1.bench";
            fs::path file = n % 4 == 0 ? folder / "new" / name : folder / "cur" / (name + ":2,S");
            std::ofstream(file, std::ios::binary) << messageText(n, random);
        }
    }
}

} // namespace orvane::platform::mapi
