#pragma once

// What Brewhall's service natives report about the host, kept apart from JNI
// so it can be tested on its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::jni {

// One address of a network interface as getifaddrs reports it.
struct InterfaceAddress {
    std::string dotted; // IPv4 in dotted form
    bool up = false;
    bool loopback = false;
};

// The resident size in bytes from the text of /proc/<pid>/statm (the second
// field counts pages); 0 for text that does not hold it.
std::uint64_t residentBytesFromStatm(std::string_view statm, std::uint64_t pageSize);

// The resident size of this process in bytes, 0 when it cannot be read.
std::uint64_t currentProcessSize();

// The addresses of interfaces that are up, in the order given, leaving out
// loopback addresses unless nothing else is up.
std::vector<std::string> reportableAddresses(const std::vector<InterfaceAddress>& addresses);

// The IPv4 addresses of this host's interfaces (empty when they cannot be read).
std::vector<InterfaceAddress> hostInterfaceAddresses();

// Joins addresses with single blanks into at most kAddressTextLimit
// characters: a blank goes in only while the text is under the limit, and
// the address that reaches the limit is cut there.
inline constexpr std::size_t kAddressTextLimit = 299;
std::string joinAddresses(const std::vector<std::string>& addresses);

} // namespace orvane::jni
