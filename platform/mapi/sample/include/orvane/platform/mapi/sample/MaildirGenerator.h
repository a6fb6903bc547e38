#pragma once

// Generated mail: a Maildir++ tree whose inbox holds a number of messages
// (every fourth still in new/) and whose ".Archive" folder holds more; every
// tenth message carries a small attachment. The same seed every time, so the
// same counts give the same tree. The benchmarks measure on 10,000 messages;
// a first run of the system gets a few hundred as its sample mail.

#include <ctime>
#include <filesystem>
#include <string>

namespace orvane::platform::mapi {

struct GeneratedMailCounts {
    int inbox = 0;
    int archive = 0;
};

inline constexpr GeneratedMailCounts kBenchMail{8000, 2000};
inline constexpr GeneratedMailCounts kSampleMail{240, 60};

void generateMaildir(const std::filesystem::path& root, GeneratedMailCounts counts);

// A time as a mail header's date, in UTC.
std::string mailDate(std::time_t when);

inline void generateBenchMaildir(const std::filesystem::path& root) {
    generateMaildir(root, kBenchMail);
}

} // namespace orvane::platform::mapi
