#include "RegisteredNames.h"

#include <map>
#include <mutex>
#include <orvane/platform/winmsg/RegisteredMessages.h>

namespace orvane::platform::winmsg {

namespace {

struct Table {
    std::mutex mutex;
    std::map<Uint, std::uint64_t> hashByNumber;
};

Table& table() {
    static Table instance;
    return instance;
}

} // namespace

std::uint64_t RegisteredNames::hash(std::string_view name) {
    // FNV-1a over the ASCII-lowercased bytes: stable across processes,
    // builds and machines.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<unsigned char>(byte - 'A' + 'a');
        }
        h ^= byte;
        h *= 0x100000001b3ull;
    }
    return h;
}

Uint RegisteredNames::numberOf(std::uint64_t nameHash) {
    constexpr Uint kCount = kLastRegisteredMessage - kFirstRegisteredMessage + 1;
    return kFirstRegisteredMessage + static_cast<Uint>(nameHash % kCount);
}

std::optional<std::uint64_t> RegisteredNames::hashOf(Uint message) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.hashByNumber.find(message);
    if (it == t.hashByNumber.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool RegisteredNames::isRegistered(Uint message) {
    return message >= kFirstRegisteredMessage && message <= kLastRegisteredMessage;
}

Uint registerWindowMessage(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    const std::uint64_t h = RegisteredNames::hash(name);
    const Uint number = RegisteredNames::numberOf(h);
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto [it, inserted] = t.hashByNumber.emplace(number, h);
    if (!inserted && it->second != h) {
        return 0;
    }
    return number;
}

} // namespace orvane::platform::winmsg
