// Messages per second crawled from a Maildir into the server interface: a
// whole crawl (sampling, batches of 100, every message built into nouns
// with its people and attachments) of the benchmarks' 10,000 generated
// messages, into an interface that only counts what it is handed.
//
//   crawl_bench [benchmark flags]            crawls a fresh tree
//   crawl_bench --maildir DIR [flags]        crawls an existing tree

#include "orvane/mailweir/CrawlerProxy.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/platform/mapi/sample/MaildirGenerator.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstring>
#include <orvane/platform/mapi/maildir/MaildirProvider.h>
#include <unistd.h>
#include <vestrel/ReleasePool.h>

namespace {

using namespace orvane;
namespace fs = std::filesystem;

fs::path gMaildir;

class CountingProxy : public CrawlerProxy {
public:
    vestrel::BaseError* addMailMessage(Message* message, Person* sender,
                                       const NounVector& recipients, const NounVector& attachments,
                                       bool forceUpdate) override {
        if (vestrel::BaseError* error = VovavAroziProxy::addMailMessage(message, sender, recipients,
                                                                        attachments, forceUpdate)) {
            return error;
        }
        ++messages;
        return nullptr;
    }
    vestrel::BaseError* getAgentProperty(std::u16string_view, std::u16string_view key,
                                         vestrel::PropertyValue& value) override {
        value.setString(key == u"TrollFolders" ? folders : u"");
        return nullptr;
    }
    vestrel::BaseError* setAgentProperty(std::u16string_view, std::u16string_view,
                                         const vestrel::PropertyValue&) override {
        return nullptr;
    }

    std::atomic<long> messages{0};
    std::u16string folders;
};

class NoAgent : public CrawlStatusReceiver {
public:
    std::int32_t updateStatus(const CrawlStatus&) override { return 1; }
};

void BM_Crawl(benchmark::State& state) {
    vestrel::ReleasePool pool;
    platform::mapi::maildir::ProfileSetting profile;
    profile.name = "Bench";
    profile.isDefault = true;
    profile.stores.push_back({"Mailbox", gMaildir});
    platform::mapi::installProvider(
        std::make_shared<platform::mapi::maildir::MaildirProvider>(std::vector{profile}));
    auto* proxy = new CountingProxy;
    std::vector<FolderRecord> selected(2);
    selected[0].path = u"Mailbox/Inbox";
    selected[1].path = u"Mailbox/Archive";
    proxy->folders = encodeFolderRecords(selected);
    Mailweir::setProxyFactory([proxy] {
        proxy->addReference();
        return proxy;
    });
    NoAgent agent;
    for (auto _ : state) {
        Mailweir::initMAPI();
        Mailweir::initTroll(state.range(0) != 0);
        bool more = true;
        while (more) {
            vestrel::ReleasePool step;
            Mailweir::addMoreMessages(&agent, more);
        }
        Mailweir::deinitTroll();
        Mailweir::deinitMAPI();
    }
    state.counters["messages"] = static_cast<double>(proxy->messages) / state.iterations();
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(proxy->messages), benchmark::Counter::kIsRate);
    Mailweir::setProxyFactory(nullptr);
    proxy->dropReference();
    platform::mapi::installProvider(nullptr);
}
BENCHMARK(BM_Crawl)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"quiet"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    fs::path generated;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--maildir") == 0 && i + 1 < argc) {
            gMaildir = argv[++i];
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (gMaildir.empty()) {
        generated =
            fs::temp_directory_path() / ("orvane-crawl-bench-" + std::to_string(::getpid()));
        platform::mapi::generateBenchMaildir(generated);
        gMaildir = generated;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!generated.empty()) {
        fs::remove_all(generated);
    }
    return 0;
}
