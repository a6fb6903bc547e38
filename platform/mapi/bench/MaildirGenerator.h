#pragma once

// The benchmarks' mail: a Maildir++ tree of 10,000 generated messages,
// 8,000 in the inbox (every fourth still in new/) and 2,000 in ".Archive";
// every tenth message carries a small attachment. The same seed every time.

#include <filesystem>

namespace orvane::platform::mapi {

inline constexpr int kInboxMessages = 8000;
inline constexpr int kArchiveMessages = 2000;

void generateBenchMaildir(const std::filesystem::path& root);

} // namespace orvane::platform::mapi
