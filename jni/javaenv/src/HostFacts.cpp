#include "orvane/jni/javaenv/HostFacts.h"

#include <arpa/inet.h>
#include <charconv>
#include <fstream>
#include <ifaddrs.h>
#include <iterator>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace orvane::jni {

std::uint64_t residentBytesFromStatm(std::string_view statm, std::uint64_t pageSize) {
    // Fields: size resident shared text lib data dt, all in pages.
    std::size_t firstEnd = statm.find(' ');
    if (firstEnd == std::string_view::npos) {
        return 0;
    }
    std::string_view rest = statm.substr(firstEnd + 1);
    std::uint64_t pages = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pages);
    if (error != std::errc() || end == rest.data()) {
        return 0;
    }
    if (pageSize != 0 && pages > UINT64_MAX / pageSize) {
        return 0;
    }
    return pages * pageSize;
}

std::uint64_t currentProcessSize() {
    std::ifstream statm("/proc/self/statm");
    std::string text((std::istreambuf_iterator<char>(statm)), std::istreambuf_iterator<char>());
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) {
        return 0;
    }
    return residentBytesFromStatm(text, static_cast<std::uint64_t>(pageSize));
}

std::vector<std::string> reportableAddresses(const std::vector<InterfaceAddress>& addresses) {
    std::vector<std::string> others;
    std::vector<std::string> loopbacks;
    for (const auto& address : addresses) {
        if (!address.up) {
            continue;
        }
        (address.loopback ? loopbacks : others).push_back(address.dotted);
    }
    return others.empty() ? loopbacks : others;
}

std::vector<InterfaceAddress> hostInterfaceAddresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    std::vector<InterfaceAddress> result;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        char dotted[INET_ADDRSTRLEN] = {};
        const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &inet->sin_addr, dotted, sizeof dotted) == nullptr) {
            continue;
        }
        result.push_back(
            {dotted, (entry->ifa_flags & IFF_UP) != 0, (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    return result;
}

std::string joinAddresses(const std::vector<std::string>& addresses) {
    std::string text;
    for (const auto& address : addresses) {
        if (!text.empty() && text.size() < kAddressTextLimit) {
            text += ' ';
        }
        for (char c : address) {
            if (text.size() >= kAddressTextLimit) {
                break;
            }
            text += c;
        }
    }
    return text;
}

} // namespace orvane::jni
