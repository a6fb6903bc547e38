#include "orvane/watcher/CopyData.h"

#include <algorithm>

namespace orvane::watcher {

namespace {

std::uint64_t keyOf(const CopyData* record) {
    return reinterpret_cast<std::uintptr_t>(record);
}

} // namespace

std::uint64_t CopyDataQueue::queueCopyData(std::uint64_t sender, std::uint32_t kind,
                                           std::span<const std::byte> bytes) {
    records_.push_back(std::make_unique<CopyData>(sender, kind, bytes));
    return keyOf(records_.back().get());
}

std::vector<std::unique_ptr<CopyData>>::const_iterator
CopyDataQueue::find(std::uint64_t key) const {
    return std::find_if(records_.begin(), records_.end(),
                        [key](const auto& record) { return keyOf(record.get()) == key; });
}

bool CopyDataQueue::fetchCopyData(std::uint64_t key, CopyData& copy) const {
    const auto it = find(key);
    if (it == records_.end()) {
        return false;
    }
    copy.assign(**it);
    return true;
}

bool CopyDataQueue::removeCopyData(std::uint64_t key) {
    const auto it = find(key);
    if (it == records_.end()) {
        return false;
    }
    records_.erase(it);
    return true;
}

} // namespace orvane::watcher
