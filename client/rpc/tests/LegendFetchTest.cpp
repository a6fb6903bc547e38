// The legend fetch against the stand-in: the callbacks a processor sees and
// the calls the server sees.

#include "RecordingProcessor.h"
#include "ServerTestSupport.h"
#include "StandInProxyFixture.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/PackedNoun.h"
#include "orvane/model/Project.h"
#include "orvane/rpc/LegendPrefetch.h"
#include "vestrel/TextEncoding.h"

#include <algorithm>
#include <cstdlib>

namespace orvane {
namespace {

using testing::makeNoun;
using testing::RecordingProcessor;
using vestrel::BaseError;
using vestrel::Ref;

using Calls = std::vector<std::string>;

class LegendFetchTest : public testing::StandInProxyFixture {
protected:
    Ref<BaseNoun> activate(const char16_t* url) {
        Ref<BaseNoun> noun = makeNoun<FileInstance>(url, u"active");
        BaseNoun* answer = nullptr;
        EXPECT_EQ(proxy->setActiveNoun(noun.get(), answer), nullptr);
        return noun;
    }
    // The recent nouns after the current noun has been moved into the list.
    std::u16string recentAfterClearing() {
        proxy->setCurrentNoun(nullptr);
        NounVector nouns;
        proxy->getRecentNouns(nouns);
        std::u16string urls;
        for (BaseNoun* noun : nouns) {
            urls += noun->getURL() + u";";
        }
        BaseNoun::releaseAll(nouns);
        return urls;
    }

    // How often the legend method was called since the last reset.
    long callCount(const char* method) {
        const std::vector<std::string> methods = loggedMethods();
        return std::count(methods.begin(), methods.end(),
                          std::string("VovavAroziRPCInterface.") + method);
    }

    RecordingProcessor processor;
};

TEST_F(LegendFetchTest, OnePart) {
    Ref<BaseNoun> active = activate(u"file:///one");
    relateMany(active.get(), "file", 2);
    relateMany(active.get(), "person", 1);
    ASSERT_EQ(proxy->getFullLegendData(&processor), nullptr);
    EXPECT_EQ(processor.calls, (Calls{"first active=file:///one m=0 f=2 p=1 more=", "finish"}));
    EXPECT_EQ(callCount("getFullLegendData"), 1);
    EXPECT_EQ(callCount("getMoreLegendData"), 0);
    EXPECT_EQ(recentAfterClearing(), u"file:///one;");
}

// The server sees one call after the other and nothing between them, each
// with the text the previous part handed out.
TEST_F(LegendFetchTest, SeveralPartsFollowTheRequestTexts) {
    control("reset", "({s:i})", "LegendPartSize", 2);
    Ref<BaseNoun> active = activate(u"file:///many");
    relateMany(active.get(), "message", 11);
    ASSERT_EQ(proxy->getFullLegendData(&processor), nullptr);
    ASSERT_EQ(processor.calls.size(), 7u);
    EXPECT_EQ(processor.calls[0].substr(0, processor.calls[0].find(" more=")),
              "first active=file:///many m=2 f=0 p=0");
    EXPECT_EQ(processor.calls[6], "finish");
    std::vector<std::string> methods = loggedMethods();
    methods.erase(methods.begin(), std::find(methods.begin(), methods.end(),
                                             "VovavAroziRPCInterface.getFullLegendData"));
    EXPECT_EQ(methods, (Calls{"VovavAroziRPCInterface.getFullLegendData",
                              "VovavAroziRPCInterface.getMoreLegendData",
                              "VovavAroziRPCInterface.getMoreLegendData",
                              "VovavAroziRPCInterface.getMoreLegendData",
                              "VovavAroziRPCInterface.getMoreLegendData",
                              "VovavAroziRPCInterface.getMoreLegendData"}));
    const std::vector<XmlRpcValue> requests =
        loggedParams("VovavAroziRPCInterface.getMoreLegendData");
    ASSERT_EQ(requests.size(), 5u);
    for (int part = 1; part < 6; ++part) {
        const std::string& previous = processor.calls[part - 1];
        XmlRpcEnv env;
        const char* sent = nullptr;
        xmlrpc_decompose_value(env.get(), requests[part - 1].get(), "(s)", &sent);
        ASSERT_FALSE(env.faultOccurred());
        EXPECT_EQ(previous.substr(previous.find(" more=") + 6), sent);
        std::free(const_cast<char*>(sent));
        EXPECT_EQ(processor.calls[part].substr(0, 4), "more");
    }
    EXPECT_EQ(processor.calls[5].substr(processor.calls[5].find(" m=")), " m=1 f=0 p=0 more=");
}

// Keeps the first message of each further part; at the next part, notes
// how many hold the one kept last.
class KeepingProcessor : public LegendDataProcessor {
public:
    BaseError* processMoreLegendData(bool& stop, LegendData& data) override {
        stop = false;
        if (!kept.empty()) {
            holders.push_back(kept.back()->referenceCount());
        }
        kept.push_back(Ref<BaseNoun>::retain(data.lists[kMessageLegend].nouns().front()));
        return nullptr;
    }

    std::vector<Ref<BaseNoun>> kept;
    std::vector<int> holders;
};

// Writes each further part's nouns by list, whether held as nouns or
// packed: "m:<url>,<url> p:<url>".
class PackedRecorder : public LegendDataProcessor {
public:
    explicit PackedRecorder(bool takesPacked) : takesPacked_(takesPacked) {}
    BaseError* processMoreLegendData(bool& stop, LegendData& data) override {
        stop = false;
        std::string part;
        for (const int list : {kMessageLegend, kPeopleLegend}) {
            const LegendNounList& nouns = data.lists[list];
            part += list == kMessageLegend ? "m:" : " p:";
            for (BaseNoun* noun : nouns.nouns()) {
                part += vestrel::toNarrow(noun->getURL(), 0) + ",";
            }
            for (const PackedNoun& packed : nouns.packed ? *nouns.packed : Packed()) {
                BaseNoun* noun = nullptr;
                EXPECT_EQ(packed.unpack(noun), nullptr);
                part += vestrel::toNarrow(noun->getURL(), 0) + ",";
                packedNouns += 1;
            }
            part += "#" + std::to_string(nouns.count);
        }
        parts.push_back(part);
        return nullptr;
    }
    bool takesPackedNouns() const override { return takesPacked_; }

    std::vector<std::string> parts;
    int packedNouns = 0;

private:
    using Packed = std::vector<PackedNoun>;
    bool takesPacked_;
};

// A processor that takes packed nouns gets a further part's messages
// packed, the same nouns in the same order; others get nouns as ever.
TEST_F(LegendFetchTest, FurtherPartsComePackedToAProcessorThatTakesThem) {
    control("reset", "({s:i})", "LegendPartSize", 2);
    Ref<BaseNoun> active = activate(u"file:///packed");
    relateMany(active.get(), "message", 5);
    relateMany(active.get(), "person", 3);
    PackedRecorder asNouns(false);
    PackedRecorder packed(true);
    ASSERT_EQ(proxy->getFullLegendData(&asNouns), nullptr);
    ASSERT_EQ(proxy->getFullLegendData(&packed), nullptr);
    ASSERT_FALSE(asNouns.parts.empty());
    EXPECT_EQ(packed.parts, asNouns.parts);
    EXPECT_EQ(asNouns.packedNouns, 0);
    EXPECT_GT(packed.packedNouns, 0);
}

TEST_F(LegendFetchTest, AHandedOverPartIsHeldOnlyByWhatTheProcessorKept) {
    control("reset", "({s:i})", "LegendPartSize", 1);
    Ref<BaseNoun> active = activate(u"file:///parts");
    relateMany(active.get(), "message", 4);
    KeepingProcessor keeping;
    ASSERT_EQ(proxy->getFullLegendData(&keeping), nullptr);
    ASSERT_EQ(keeping.kept.size(), 3u);
    // Nothing of the fetch itself holds a part it has handed over until
    // the fetch ends.
    EXPECT_EQ(keeping.holders, (std::vector<int>{1, 1}));
}

TEST_F(LegendFetchTest, NoActiveNounGivesAnEmptyPartAndLeavesTheRecentList) {
    ASSERT_EQ(proxy->getFullLegendData(&processor), nullptr);
    EXPECT_EQ(processor.calls, (Calls{"first active=- m=0 f=0 p=0 more=", "finish"}));
    EXPECT_EQ(recentAfterClearing(), u"");
}

TEST_F(LegendFetchTest, SignalLevelsDecideWhetherTheActiveNounIsRemembered) {
    Ref<BaseNoun> active = activate(u"file:///quiet");
    ASSERT_EQ(proxy->getFullLegendData(&processor), nullptr);
    EXPECT_EQ(recentAfterClearing(), u"");

    // Five related messages fill half the message bar.
    relateMany(active.get(), "message", 5);
    ASSERT_EQ(proxy->getFullLegendData(&processor), nullptr);
    EXPECT_EQ(recentAfterClearing(), u"file:///quiet;");
}

// A stop in the first part or in a further one: no further call, nothing
// more handed over, the active noun not remembered.
TEST_F(LegendFetchTest, StoppingAtAPartEndsTheFetchQuietly) {
    for (int stopAt = 1; stopAt <= 3; ++stopAt) {
        SCOPED_TRACE(stopAt);
        control("reset", "({s:i})", "LegendPartSize", 1);
        const std::u16string url = u"file:///stop" + std::u16string(1, u'0' + stopAt);
        Ref<BaseNoun> active = activate(url.c_str());
        relateMany(active.get(), "file", 4);
        RecordingProcessor stopping;
        stopping.stopAtPart = stopAt;
        EXPECT_EQ(proxy->getFullLegendData(&stopping), nullptr);
        ASSERT_EQ(stopping.calls.size(), static_cast<std::size_t>(stopAt));
        EXPECT_TRUE(stopping.calls.back().starts_with(stopAt == 1 ? "first" : "more"));
        // Parts asked for ahead of the reading may be asked for in vain.
        EXPECT_GE(callCount("getMoreLegendData"), stopAt - 1);
        EXPECT_LE(callCount("getMoreLegendData"),
                  stopAt - 1 + static_cast<int>(LegendPrefetch::kAhead));
        EXPECT_EQ(recentAfterClearing().find(url), std::u16string::npos);
    }
}

TEST_F(LegendFetchTest, AFailedFurtherPartReachesTheProcessorOnce) {
    control("reset", "({s:i})", "LegendPartSize", 1);
    Ref<BaseNoun> active = activate(u"file:///fail");
    relateMany(active.get(), "file", 2);
    scriptFault("VovavAroziRPCInterface.getMoreLegendData", "errScripted");
    BaseError* error = proxy->getFullLegendData(&processor);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errGetFullLegendData");
    ASSERT_NE(error->getPreviousError(), nullptr);
    EXPECT_EQ(error->getPreviousError()->getId(), u"errMoreLegendData");
    EXPECT_EQ(error->getPreviousError()->getPreviousError()->getId(), u"errScripted");
    ASSERT_EQ(processor.calls.size(), 2u);
    EXPECT_EQ(processor.calls[1], "done errMoreLegendData");
}

TEST_F(LegendFetchTest, AnActiveProjectStandsInForItsTarget) {
    Ref<Project> project = testing::makePlanProject();
    BaseNoun* answer = nullptr;
    ASSERT_EQ(proxy->setActiveNoun(project.get(), answer), nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->getURL(), u"file:///plan.odt");
    // The caller goes on changing its own project; the legend shows the
    // project as it was made active.
    ASSERT_EQ(project->setName(u"Renamed"), nullptr);
    ASSERT_EQ(proxy->getFullLegendData(&processor), nullptr);
    ASSERT_TRUE(processor.firstActive);
    EXPECT_NE(processor.firstActive.get(), project.get());
    EXPECT_TRUE(processor.firstActive->isProject());
    EXPECT_EQ(processor.firstActive->getURL(), u"file:///plan.ovn");
    EXPECT_EQ(processor.firstActive->getName(), u"Plan project");

    // Any other active noun drops the project.
    activate(u"file:///other");
    activate(u"file:///plan.odt");
    ASSERT_EQ(proxy->getFullLegendData(&processor), nullptr);
    EXPECT_NE(processor.firstActive.get(), project.get());
    EXPECT_EQ(project->referenceCount(), 1);
}

TEST_F(LegendFetchTest, ANullProcessorIsRefused) {
    BaseError* error = proxy->getFullLegendData(nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errGetFullLegendData");
    EXPECT_EQ(error->getPreviousError()->getId(), u"nullParameter");
    EXPECT_TRUE(loggedMethods().empty());
}

} // namespace
} // namespace orvane
