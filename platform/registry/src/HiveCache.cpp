#include "HiveCache.h"

#include <algorithm>

namespace orvane::platform::registry {

HiveCache& HiveCache::instance() {
    static HiveCache cache;
    return cache;
}

std::shared_ptr<const KeyNode> HiveCache::find(const std::string& hive, const Files& files) {
    std::lock_guard guard(lock_);
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& entry) { return entry.hive == hive; });
    if (found == entries_.end() || !(found->files.persistent == files.persistent) ||
        !(found->files.volatileKeys == files.volatileKeys)) {
        return nullptr;
    }
    std::rotate(found, found + 1, entries_.end());
    return entries_.back().tree;
}

void HiveCache::store(const std::string& hive, const Files& files,
                      std::shared_ptr<const KeyNode> tree, std::vector<UniqueFd> opened) {
    Entry replaced;
    std::lock_guard guard(lock_);
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& entry) { return entry.hive == hive; });
    if (found != entries_.end()) {
        replaced = std::move(*found);
        entries_.erase(found);
    } else if (entries_.size() >= kMaxHives) {
        replaced = std::move(entries_.front());
        entries_.erase(entries_.begin());
    }
    entries_.push_back({hive, files, std::move(tree), std::move(opened)});
}

} // namespace orvane::platform::registry
