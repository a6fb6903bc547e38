#include "orvane/mailweir/PersonCache.h"

#include "orvane/mailweir/Logger.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <vestrel/Ref.h>

namespace orvane {
namespace {

std::u16string address(int n) {
    char text[32];
    std::snprintf(text, sizeof(text), "p%04d@example.com", n);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

class PersonCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        PersonCache::acquire();
        cache_ = PersonCache::current();
        person_ = vestrel::Ref<Person>::adopt(new Person());
    }
    void TearDown() override {
        while (PersonCache::current() != nullptr) {
            PersonCache::releaseShared();
        }
        setLogSink(nullptr);
    }

    void fill(int count) {
        for (int n = 0; n < count; ++n) {
            cache_->addByEmail(address(n), person_.get());
        }
    }
    bool cached(int n) {
        Person* found = cache_->findByEmail(address(n));
        if (found != nullptr) {
            found->dropReference();
        }
        return found != nullptr;
    }

    PersonCache* cache_ = nullptr;
    vestrel::Ref<Person> person_;
};

TEST_F(PersonCacheTest, FullMapEvictsNeverUsedEntriesInKeyOrder) {
    fill(1024);
    EXPECT_EQ(cache_->emailEntries(), 1024u);
    cache_->addByEmail(address(5000), person_.get());
    EXPECT_EQ(cache_->emailEntries(), 925u);
    EXPECT_FALSE(cached(0));
    EXPECT_FALSE(cached(99));
    EXPECT_TRUE(cached(100));
    EXPECT_TRUE(cached(5000));
}

TEST_F(PersonCacheTest, LeastUsedLevelsGoFirst) {
    fill(1024);
    for (int n = 0; n < 1024; ++n) {
        ASSERT_TRUE(cached(n));
    }
    for (int n = 0; n < 950; ++n) {
        ASSERT_TRUE(cached(n)); // used twice
    }
    cache_->addByEmail(address(9999), person_.get());
    // The 74 entries used once, then the first 26 used twice.
    EXPECT_FALSE(cached(950));
    EXPECT_FALSE(cached(1023));
    EXPECT_FALSE(cached(25));
    EXPECT_TRUE(cached(26));
    EXPECT_TRUE(cached(9999));
}

TEST_F(PersonCacheTest, EntryIdentifiersOrderByPresenceLengthThenBytes) {
    const std::uint8_t longer[] = {0x00, 0x00, 0x00};
    const std::uint8_t high[] = {0xFF, 0xFF};
    cache_->addByMapiId(2, high, person_.get());
    cache_->addByMapiId(3, longer, person_.get());
    for (std::uint8_t a = 0; a < 255; ++a) {
        for (std::uint8_t b = 0; b < 4; ++b) {
            const std::uint8_t id[] = {a, b};
            cache_->addByMapiId(2, id, person_.get());
        }
    }
    cache_->addByMapiId(0, nullptr, person_.get()); // the 1023rd
    ASSERT_EQ(cache_->mapiIdEntries(), 1023u);
    const std::uint8_t one[] = {7};
    cache_->addByMapiId(1, one, nullptr); // ignored
    ASSERT_EQ(cache_->mapiIdEntries(), 1023u);
    cache_->addByMapiId(1, one, person_.get());
    ASSERT_EQ(cache_->mapiIdEntries(), 1024u);
    const std::uint8_t last[] = {0xFE, 0x00};
    cache_->addByMapiId(2, last, person_.get()); // evicts 100 in key order first
    auto has = [&](std::size_t cb, const std::uint8_t* id) {
        Person* found = cache_->findByMapiId(static_cast<platform::mapi::ULONG>(cb), id);
        if (found != nullptr) {
            found->dropReference();
        }
        return found != nullptr;
    };
    EXPECT_FALSE(has(0, nullptr));              // missing first
    EXPECT_FALSE(has(1, one));                  // then the shortest
    const std::uint8_t evictedLast[] = {24, 1}; // 98 two-byte ids: 0/0 .. 24/1
    const std::uint8_t keptFirst[] = {24, 2};
    EXPECT_FALSE(has(2, evictedLast));
    EXPECT_TRUE(has(2, keptFirst));
    EXPECT_TRUE(has(2, high));   // 0xFF sorts after 0x00 (unsigned)
    EXPECT_TRUE(has(3, longer)); // longer sorts after every two-byte id
    const std::uint8_t shortOfLonger[] = {0x00, 0x00};
    EXPECT_FALSE(has(2, shortOfLonger)); // different lengths never match
}

TEST_F(PersonCacheTest, KeepsTheFirstPersonAndCountsEveryQuery) {
    std::vector<std::u16string> lines;
    setLogSink([&](LogLevel level, std::string_view category, std::u16string_view text) {
        EXPECT_EQ(level, LogLevel::info);
        EXPECT_EQ(category, "orvane::Mailweir::PersonCache");
        lines.emplace_back(text);
    });
    cache_->logStatistics();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"PersonCache statistics...\n   email address cache size: 0\n   MAPI ID "
                        u"cache size: 0\n   total: 0\n   email address cache hits: 0\n   MAPI ID "
                        u"cache hits: 0\n   total hits: 0\n   email address cache misses: 0\n   "
                        u"MAPI ID cache misses: 0\n   total misses: 0\n   total queries: 0");

    EXPECT_EQ(cache_->findByEmail(u"a@example.com"), nullptr);
    auto second = vestrel::Ref<Person>::adopt(new Person());
    cache_->addByEmail(u"a@example.com", person_.get());
    cache_->addByEmail(u"a@example.com", second.get());
    Person* found = cache_->findByEmail(u"a@example.com");
    EXPECT_EQ(found, person_.get());
    found->dropReference();
    EXPECT_EQ(second->referenceCount(), 1);
    const std::uint8_t id[] = {1};
    EXPECT_EQ(cache_->findByMapiId(1, id), nullptr);
    cache_->logStatistics();
    EXPECT_NE(lines[1].find(u"email address cache hits: 1\n"), std::u16string::npos);
    EXPECT_NE(lines[1].find(u"total misses: 2\n   total queries: 3"), std::u16string::npos);
}

TEST_F(PersonCacheTest, SharedByReferenceAndReleasesItsPersonsAtTheEnd) {
    cache_->addByEmail(u"a@example.com", person_.get());
    EXPECT_EQ(person_->referenceCount(), 2);
    PersonCache::acquire();
    EXPECT_EQ(PersonCache::current(), cache_);
    PersonCache::releaseShared();
    EXPECT_EQ(PersonCache::current(), cache_);
    PersonCache::releaseShared();
    EXPECT_EQ(PersonCache::current(), nullptr);
    EXPECT_EQ(person_->referenceCount(), 1);
}

} // namespace
} // namespace orvane
