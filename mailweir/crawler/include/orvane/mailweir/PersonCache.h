#pragma once

// The Person nouns already built during a crawl or a new-mail sync, found
// again by e-mail address or by entry identifier. One process-wide cache,
// shared by reference; each map holds at most 1024 entries and evicts the
// least used, at most 100 at a time. Every operation takes the cache lock.

#include <cstdint>
#include <map>
#include <orvane/model/Person.h>
#include <orvane/platform/mapi/MapiTypes.h>
#include <string>
#include <vector>
#include <vestrel/ReferenceCount.h>

class PersonCache : public vestrel::ReferenceCount {
public:
    static constexpr std::size_t kCapacity = 1024;
    static constexpr std::size_t kMostEvicted = 100;

    // Creates the cache, or adds a reference to the one there is.
    static void acquire();
    // Drops one reference; the last one destroys the cache.
    static void releaseShared();
    // The cache without a reference, or null.
    static PersonCache* current();

    // A hit hands the caller a reference to the person.
    orvane::Person* findByEmail(const std::u16string& address);
    orvane::Person* findByMapiId(orvane::platform::mapi::ULONG cb,
                                 const orvane::platform::mapi::BYTE* entryId);
    // A null person is ignored; a key already present keeps its person.
    void addByEmail(const std::u16string& address, orvane::Person* person);
    void addByMapiId(orvane::platform::mapi::ULONG cb, const orvane::platform::mapi::BYTE* entryId,
                     orvane::Person* person);
    void logStatistics();

    std::size_t emailEntries() const;
    std::size_t mapiIdEntries() const;

    ~PersonCache() override;

private:
    PersonCache() = default;

    struct Entry {
        std::uint32_t uses = 0;
        orvane::Person* person = nullptr;
    };
    // A missing identifier first, then the shorter, then the first
    // differing byte (unsigned).
    struct CompareMapiIds {
        bool operator()(const std::vector<std::uint8_t>& a,
                        const std::vector<std::uint8_t>& b) const {
            if (a.size() != b.size()) {
                return a.size() < b.size();
            }
            return a < b;
        }
    };

    template <typename Map>
    orvane::Person* find(Map& map, const typename Map::key_type& key, std::int32_t& hits,
                         std::int32_t& misses);
    template <typename Map>
    void add(Map& map, const typename Map::key_type& key, orvane::Person* person);
    template <typename Map> static void evict(Map& map);

    std::map<std::u16string, Entry> byEmail_;
    std::map<std::vector<std::uint8_t>, Entry, CompareMapiIds> byMapiId_;
    std::int32_t emailHits_ = 0;
    std::int32_t mapiIdHits_ = 0;
    std::int32_t emailMisses_ = 0;
    std::int32_t mapiIdMisses_ = 0;
};
