#include "orvane/platform/mapi/sample/MaildirGenerator.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>

namespace orvane::platform::mapi {

namespace fs = std::filesystem;

namespace {

// One message an hour going back from a fixed day, in the form of a mail
// header's date.
std::string dateOf(int n) {
    return mailDate(1797238800 - static_cast<std::time_t>(n) * 3600);
}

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
                       "\nDate: " + dateOf(n) + "\nMessage-ID: <" + std::to_string(n) +
                       "@bench.example>\nMIME-Version: 1.0\n";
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

void generateMaildir(const fs::path& root, GeneratedMailCounts counts) {
    std::mt19937 random(17);
    int n = 0;
    for (const auto& [dir, count] : {std::pair{std::string(), counts.inbox},
                                     std::pair{std::string(".Archive"), counts.archive}}) {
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

std::string mailDate(std::time_t when) {
    std::tm parts{};
    ::gmtime_r(&when, &parts);
    // Names spelled out: a mail date is never in the reader's language.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[parts.tm_wday],
                  parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return text;
}

} // namespace orvane::platform::mapi
