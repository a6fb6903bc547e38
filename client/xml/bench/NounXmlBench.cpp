// Noun XML of 10,000 nouns, written and read back: nouns per second.

#include "orvane/model/FileInstance.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/xml/NounXml.h"
#include "vestrel/NumberText.h"
#include "vestrel/ReleasePool.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int kNouns = 10000;

orvane::BaseNoun* makeNoun(int i) {
    const std::u16string n = vestrel::wideFromInt64(i);
    switch (i % 3) {
    case 0: {
        auto* message = new orvane::Message();
        message->setSubject(u"Quarterly report & budget " + n);
        message->setURL(u"outlook:/00000000A1B2C3D4E5F6" + n);
        message->setSender(u"ann.smith@example.com");
        message->setTopic(u"Quarterly report");
        message->setSize(40000 + i);
        message->setDate({2002, 9, 5, 14, 3, i % 60});
        message->setBeenRead(i % 2 == 0);
        return message;
    }
    case 1: {
        auto* file = new orvane::FileInstance();
        file->setName(u"report-" + n + u".doc");
        file->setPath(u"/home/ann/Documents/report-" + n + u".doc");
        file->setURL(u"file:///home/ann/Documents/report-" + n + u".doc");
        file->setSize(5000000000LL + i);
        file->setLastModified({2003, 1, 2, 3, 4, 5});
        return file;
    }
    default: {
        auto* person = new orvane::Person();
        person->setName(u"Ann Smith " + n);
        person->setEmailAddress(u"Ann.Smith" + n + u"@Example.com");
        person->setURL(u"mailto:ann.smith" + n + u"@example.com");
        return person;
    }
    }
}

class NounXmlFixture : public benchmark::Fixture {
public:
    void SetUp(benchmark::State&) override {
        for (int i = 0; i < kNouns; ++i) {
            nouns.push_back(makeNoun(i));
        }
        orvane::nounsToXmlText(nouns, text);
        // Read once before the runs are timed, as the ElementTree script
        // takes its best run: the first read pays for growing the heap to
        // hold 10,000 more nouns (page faults, on a loaded virtual machine
        // slower than the reading itself), and when it alone lasted the
        // minimum time it would be the only one measured.
        vestrel::ReleasePool pool;
        orvane::NounVector read;
        orvane::xmlTextToNouns(text, read);
        orvane::BaseNoun::releaseAll(read);
    }
    void TearDown(benchmark::State&) override { orvane::BaseNoun::releaseAll(nouns); }

    orvane::NounVector nouns;
    std::string text;
};

// Each run has a pool of its own, made on the thread that runs it: the
// fixtures are all built before any runs, so a pool held by a fixture would
// not be the newest one, and what a run autoreleases would pile up in
// another fixture's pool until the program ends.
BENCHMARK_DEFINE_F(NounXmlFixture, Write)(benchmark::State& state) {
    vestrel::ReleasePool pool;
    for (auto _ : state) {
        std::string out;
        orvane::nounsToXmlText(nouns, out);
        benchmark::DoNotOptimize(out.data());
        pool.drain();
    }
    state.SetItemsProcessed(state.iterations() * kNouns);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK_DEFINE_F(NounXmlFixture, Read)(benchmark::State& state) {
    vestrel::ReleasePool pool;
    for (auto _ : state) {
        orvane::NounVector read;
        orvane::xmlTextToNouns(text, read);
        benchmark::DoNotOptimize(read.data());
        orvane::BaseNoun::releaseAll(read);
        pool.drain();
    }
    state.SetItemsProcessed(state.iterations() * kNouns);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK_REGISTER_F(NounXmlFixture, Write)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(NounXmlFixture, Read)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
