#pragma once

// A copy-data block copied out of the send that delivered it, so the
// sender is released at once and the block is handled later.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::watcher {

class CopyData {
public:
    CopyData() = default;
    CopyData(std::uint64_t sender, std::uint32_t kind, std::span<const std::byte> bytes)
        : sender_(sender), kind_(kind), bytes_(bytes.begin(), bytes.end()) {}
    virtual ~CopyData() = default;

    // Replaces this record's fields with a fresh copy of the other's.
    void assign(const CopyData& other) { *this = other; }

    std::uint64_t sender() const { return sender_; }
    std::uint32_t kind() const { return kind_; }
    std::size_t size() const { return bytes_.size(); }
    std::span<const std::byte> bytes() const { return bytes_; }

private:
    std::uint64_t sender_ = 0;
    std::uint32_t kind_ = 0;
    std::vector<std::byte> bytes_;
};

} // namespace orvane::watcher
