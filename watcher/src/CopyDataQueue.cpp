#include "orvane/watcher/CopyDataQueue.h"

#include <algorithm>

namespace orvane::watcher {

namespace {

std::uint64_t keyOf(const CopyData* record) {
    return reinterpret_cast<std::uintptr_t>(record);
}

} // namespace

std::uint64_t CopyDataQueue::queueCopyData(std::uint64_t sender, std::uint32_t kind,
                                           std::span<const std::byte> bytes) {
    if (bytes.size() > kMaxQueuedBytes - bytes_) {
        return 0;
    }
    records_.push_back(std::make_unique<CopyData>(sender, kind, bytes));
    bytes_ += bytes.size();
    return keyOf(records_.back().get());
}

void CopyDataQueue::releaseMemory() {
    if (records_.empty()) {
        records_.shrink_to_fit();
    }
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
    bytes_ -= (*it)->size();
    records_.erase(it);
    return true;
}

} // namespace orvane::watcher
