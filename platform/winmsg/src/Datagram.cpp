#include "Datagram.h"

#include <cstring>

namespace orvane::platform::winmsg {

namespace {

constexpr std::uint32_t kMagic = 0x57564f52; // "ROVW" little-endian
constexpr std::uint16_t kVersion = 1;

template <class T> void put(std::byte* at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        at[i] = static_cast<std::byte>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xff);
    }
}

template <class T> T get(const std::byte* at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    }
    return static_cast<T>(value);
}

bool knownType(std::uint16_t type) {
    return type >= static_cast<std::uint16_t>(DatagramType::post) &&
           type <= static_cast<std::uint16_t>(DatagramType::thread);
}

} // namespace

std::optional<std::vector<std::byte>> Datagram::encode(const DatagramHeader& header,
                                                       std::span<const std::byte> payload) {
    if (payload.size() > kMaxPayload) {
        return std::nullopt;
    }
    std::vector<std::byte> bytes(kHeaderSize + payload.size());
    writeHeader(header, payload.size(),
                std::span<std::byte, kHeaderSize>(bytes.data(), kHeaderSize));
    if (!payload.empty()) {
        std::memcpy(bytes.data() + kHeaderSize, payload.data(), payload.size());
    }
    return bytes;
}

void Datagram::writeHeader(const DatagramHeader& header, std::size_t payloadSize,
                           std::span<std::byte, kHeaderSize> out) {
    std::byte* p = out.data();
    put<std::uint32_t>(p + 0, kMagic);
    put<std::uint16_t>(p + 4, kVersion);
    put<std::uint16_t>(p + 6, static_cast<std::uint16_t>(header.type));
    put<std::uint32_t>(p + 8, header.sequence);
    put<std::uint32_t>(p + 12, header.target);
    put<std::uint32_t>(p + 16, header.message);
    put<std::uint32_t>(p + 20, header.kind);
    put<std::uint64_t>(p + 24, header.wParam);
    put<std::uint64_t>(p + 32, static_cast<std::uint64_t>(header.lParam));
    put<std::uint64_t>(p + 40, header.nameHash);
    put<std::uint32_t>(p + 48, static_cast<std::uint32_t>(payloadSize));
    put<std::uint32_t>(p + 52, 0);
}

std::optional<DatagramHeader> Datagram::decode(std::span<const std::byte> bytes) {
    if (bytes.size() < kHeaderSize || bytes.size() > kMaxDatagramSize) {
        return std::nullopt;
    }
    const std::byte* p = bytes.data();
    if (get<std::uint32_t>(p + 0) != kMagic || get<std::uint16_t>(p + 4) != kVersion) {
        return std::nullopt;
    }
    const auto type = get<std::uint16_t>(p + 6);
    if (!knownType(type) || get<std::uint32_t>(p + 52) != 0) {
        return std::nullopt;
    }
    if (get<std::uint32_t>(p + 48) != bytes.size() - kHeaderSize) {
        return std::nullopt;
    }
    DatagramHeader header;
    header.type = static_cast<DatagramType>(type);
    header.sequence = get<std::uint32_t>(p + 8);
    header.target = get<std::uint32_t>(p + 12);
    header.message = get<std::uint32_t>(p + 16);
    header.kind = get<std::uint32_t>(p + 20);
    header.wParam = get<std::uint64_t>(p + 24);
    header.lParam = static_cast<LParam>(get<std::uint64_t>(p + 32));
    header.nameHash = get<std::uint64_t>(p + 40);
    return header;
}

bool Datagram::acceptsFromOutside(const DatagramHeader& header, std::size_t payloadSize) {
    if (header.type == DatagramType::reply) {
        return false;
    }
    if (header.message == WM_COPYDATA) {
        return header.type == DatagramType::send;
    }
    if (header.message < WM_USER || header.message > kLastRegisteredMessage) {
        return false;
    }
    return payloadSize == 0 || header.type == DatagramType::thread;
}

} // namespace orvane::platform::winmsg
