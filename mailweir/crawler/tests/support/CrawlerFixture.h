#pragma once

// A logged-on crawler over the in-memory mail system: a "Work" profile
// whose mailbox holds the usual special folders, a recording server
// interface, recorded log lines and a release pool for the test's errors.

#include "RecordingProxy.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIFolderList.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/PersonCache.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <orvane/platform/mapi/memory/MemoryProvider.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>

namespace orvane::testing {

namespace mapi = platform::mapi;
using platform::mapi::memory::MemoryFolder;
using platform::mapi::memory::MemoryMessage;
using platform::mapi::memory::MemoryProvider;
using platform::mapi::memory::MemoryStore;

struct LogLine {
    LogLevel level;
    std::string category;
    std::u16string text;
};

class LogRecorder {
public:
    LogRecorder() {
        setLogSink([this](LogLevel level, std::string_view category, std::u16string_view text) {
            std::lock_guard lock(mutex_);
            lines_.push_back({level, std::string(category), std::u16string(text)});
        });
    }
    ~LogRecorder() { setLogSink(nullptr); }

    std::vector<LogLine> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    int count(std::u16string_view text) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                              [&](const LogLine& l) { return l.text == text; }));
    }
    int countStarting(std::u16string_view prefix) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
            return l.text.starts_with(prefix);
        }));
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<LogLine> lines_;
};

inline std::u16string wide(const std::string& text) {
    return vestrel::fromNarrow(text, vestrel::kEncodingUtf8);
}

class CrawlerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        provider_ = std::make_shared<MemoryProvider>();
        mapi::installProvider(provider_);
        proxy_ = vestrel::Ref<RecordingProxy>::adopt(new RecordingProxy);
        profile_ = &provider_->addProfile("Work", true);
        mailbox_ = &addMailbox(*profile_, "Mailbox");
        MemoryFolder& top = mailbox_->topOfStore();
        inbox_ = &*top.folders()[0];
        sent_ = &*top.folders()[1];
        deleted_ = &*top.folders()[2];
    }

    // A store with an Inbox that receives, Sent Items and Deleted Items.
    static MemoryStore& addMailbox(mapi::memory::MemoryProfile& profile, const std::string& name) {
        MemoryStore& store = profile.addStore(name);
        MemoryFolder& top = store.topOfStore();
        store.setReceiveFolder(top.addFolder("Inbox"));
        store.setSentItems(top.addFolder("Sent Items"));
        store.setWastebasket(top.addFolder("Deleted Items"));
        return store;
    }

    void TearDown() override {
        while (PersonCache::current() != nullptr) {
            PersonCache::releaseShared();
        }
        MAPIManager::releaseInstance();
        MAPISessionManager::uninitialize();
        mapi::installProvider(nullptr);
    }

    // Logs on and builds the manager over what the test set up.
    MAPIManager& logOn(const std::u16string& profile = u"") {
        EXPECT_EQ(MAPISessionManager::initialize(profile), nullptr);
        EXPECT_EQ(MAPISessionManager::logon(), nullptr);
        MAPIManager* manager = nullptr;
        vestrel::BaseError* error = MAPIManager::getInstance(manager);
        EXPECT_EQ(error, nullptr) << (error ? vestrel::toNarrow(error->getId(),
                                                                vestrel::kEncodingUtf8)
                                            : "");
        MAPIManager::sVovavAroziProxy = proxy_.get();
        return *manager;
    }

    static std::vector<std::u16string> paths(const MAPIFolderList& list) {
        std::vector<std::u16string> result;
        for (const MAPIFolder* folder : list.folders()) {
            result.push_back(folder->getPath());
        }
        return result;
    }

    // Reads the folder in batches of 100 until it is done.
    void crawl(MAPIFolder& folder, bool quiet = false) {
        ASSERT_EQ(folder.openContents(quiet), nullptr);
        while (folder.hasMoreMessages()) {
            folder.addMoreMessages();
        }
    }

    vestrel::ReleasePool pool_;
    LogRecorder log_;
    std::shared_ptr<MemoryProvider> provider_;
    vestrel::Ref<RecordingProxy> proxy_;
    mapi::memory::MemoryProfile* profile_ = nullptr;
    MemoryStore* mailbox_ = nullptr;
    MemoryFolder* inbox_ = nullptr;
    MemoryFolder* sent_ = nullptr;
    MemoryFolder* deleted_ = nullptr;
};

} // namespace orvane::testing
