#include "orvane/mailweir/PersonCache.h"

#include "orvane/mailweir/Logger.h"

#include <limits>
#include <mutex>

namespace {

// Created with the library, like the crawl's global lock.
std::mutex gCacheLock;
PersonCache* gInstance = nullptr;

const orvane::Logger& logger() {
    static const orvane::Logger kLogger("orvane::Mailweir::PersonCache");
    return kLogger;
}

std::vector<std::uint8_t> idKey(orvane::platform::mapi::ULONG cb,
                                const orvane::platform::mapi::BYTE* entryId) {
    return entryId == nullptr ? std::vector<std::uint8_t>{}
                              : std::vector<std::uint8_t>(entryId, entryId + cb);
}

} // namespace

void PersonCache::acquire() {
    std::lock_guard lock(gCacheLock);
    if (gInstance == nullptr) {
        gInstance = new PersonCache();
    } else {
        gInstance->addReference();
    }
}

void PersonCache::releaseShared() {
    PersonCache* last = nullptr;
    {
        std::lock_guard lock(gCacheLock);
        if (gInstance == nullptr) {
            return;
        }
        if (gInstance->referenceCount() == 1) {
            last = gInstance;
            gInstance = nullptr;
        } else {
            gInstance->dropReference();
        }
    }
    // Destroyed outside the lock: dropping the persons may run any code.
    if (last != nullptr) {
        last->dropReference();
    }
}

PersonCache* PersonCache::current() {
    std::lock_guard lock(gCacheLock);
    return gInstance;
}

PersonCache::~PersonCache() {
    for (auto& [key, entry] : byEmail_) {
        entry.person->dropReference();
    }
    for (auto& [key, entry] : byMapiId_) {
        entry.person->dropReference();
    }
}

template <typename Map>
orvane::Person* PersonCache::find(Map& map, const typename Map::key_type& key, std::int32_t& hits,
                                  std::int32_t& misses) {
    std::lock_guard lock(gCacheLock);
    auto it = map.find(key);
    if (it == map.end()) {
        ++misses;
        return nullptr;
    }
    ++it->second.uses;
    ++hits;
    it->second.person->addReference();
    return it->second.person;
}

// Least used first, key order among equals, at most kMostEvicted.
template <typename Map> void PersonCache::evict(Map& map) {
    std::uint32_t level = 0;
    std::size_t evicted = 0;
    while (!map.empty() && evicted < kMostEvicted) {
        std::uint32_t next = std::numeric_limits<std::uint32_t>::max();
        for (auto it = map.begin(); it != map.end() && evicted < kMostEvicted;) {
            if (it->second.uses == level) {
                it->second.person->dropReference();
                it = map.erase(it);
                ++evicted;
                continue;
            }
            if (it->second.uses > level && it->second.uses < next) {
                next = it->second.uses;
            }
            ++it;
        }
        if (next == std::numeric_limits<std::uint32_t>::max()) {
            return;
        }
        level = next;
    }
}

template <typename Map>
void PersonCache::add(Map& map, const typename Map::key_type& key, orvane::Person* person) {
    if (person == nullptr) {
        return;
    }
    std::lock_guard lock(gCacheLock);
    if (map.size() >= kCapacity) {
        evict(map);
    }
    if (map.contains(key)) {
        return;
    }
    person->addReference();
    map.emplace(key, Entry{0, person});
}

orvane::Person* PersonCache::findByEmail(const std::u16string& address) {
    return find(byEmail_, address, emailHits_, emailMisses_);
}

orvane::Person* PersonCache::findByMapiId(orvane::platform::mapi::ULONG cb,
                                          const orvane::platform::mapi::BYTE* entryId) {
    return find(byMapiId_, idKey(cb, entryId), mapiIdHits_, mapiIdMisses_);
}

void PersonCache::addByEmail(const std::u16string& address, orvane::Person* person) {
    add(byEmail_, address, person);
}

void PersonCache::addByMapiId(orvane::platform::mapi::ULONG cb,
                              const orvane::platform::mapi::BYTE* entryId, orvane::Person* person) {
    add(byMapiId_, idKey(cb, entryId), person);
}

std::size_t PersonCache::emailEntries() const {
    std::lock_guard lock(gCacheLock);
    return byEmail_.size();
}

std::size_t PersonCache::mapiIdEntries() const {
    std::lock_guard lock(gCacheLock);
    return byMapiId_.size();
}

void PersonCache::logStatistics() {
    int emailSize = 0;
    int idSize = 0;
    int emailHits = 0;
    int idHits = 0;
    int emailMisses = 0;
    int idMisses = 0;
    {
        std::lock_guard lock(gCacheLock);
        emailSize = static_cast<int>(byEmail_.size());
        idSize = static_cast<int>(byMapiId_.size());
        emailHits = emailHits_;
        idHits = mapiIdHits_;
        emailMisses = emailMisses_;
        idMisses = mapiIdMisses_;
    }
    logger().infof("PersonCache statistics...\n   email address cache size: %d\n   MAPI ID cache "
                   "size: %d\n   total: %d\n   email address cache hits: %d\n   MAPI ID cache "
                   "hits: %d\n   total hits: %d\n   email address cache misses: %d\n   MAPI ID "
                   "cache misses: %d\n   total misses: %d\n   total queries: %d",
                   emailSize, idSize, emailSize + idSize, emailHits, idHits, emailHits + idHits,
                   emailMisses, idMisses, emailMisses + idMisses,
                   emailHits + idHits + emailMisses + idMisses);
}
