// The server bridge against the stand-in data server: when it starts the
// server, how it waits for it, when it tests its liveness, and which calls
// the events become (read back from the stand-in's call log).

#include "orvane/watcher/ServerBridge.h"

#include "LoggedCallValues.h"
#include "RecordingObserver.h"
#include "StandInProxyFixture.h"
#include "orvane/watcher/EventRecords.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <orvane/platform/process/Process.h>
#include <poll.h>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher {
namespace {

using C = EventHookCode;
constexpr const char* kSetActive = "VovavAroziRPCInterface.setActiveNoun";

// The launcher, clock and main-program probe the bridge is given.
struct FakeDesktop {
    std::vector<std::string> launches;
    bool launchWorks = true;
    std::uint32_t ticks = 1000;
    bool mainProgramRunning = false;
    std::vector<std::uint32_t> retries; // the waits asked for before the next try
    std::optional<pid_t> server;        // the server's process, as found
    std::vector<std::uint16_t> removedFiles;

    ServerBridgeEnvironment environment(std::string url) {
        ServerBridgeEnvironment made;
        made.launch = [this](std::string_view option) {
            launches.emplace_back(option);
            return launchWorks;
        };
        made.ticks = [this] { return ticks; };
        made.mainProgramRunning = [this] { return mainProgramRunning; };
        made.serverUrl = std::move(url);
        made.awaitServerEnd = [this] { launches.emplace_back("(waited for its end)"); };
        made.scheduleRetry = [this](std::uint32_t delay) { retries.push_back(delay); };
        made.findServer = [this] { return server; };
        made.publishedPort = [] { return std::optional<std::uint16_t>(4242); };
        made.removeServerFiles = [this](std::uint16_t port) { removedFiles.push_back(port); };
        made.say = [](const std::string&) {};
        return made;
    }
};

using testing::member;

// Parameter index of a logged call; a member of it when key is given.
std::string param(const XmlRpcValue& params, int index, const char* key = nullptr) {
    return key == nullptr ? member(params, {}, index) : member(params, {key}, index);
}

std::string fileUrl(std::u16string_view path) {
    return vestrel::toNarrow(vestrel::makeFileUrl(path), vestrel::kEncodingUtf8);
}

class ServerBridgeTest : public orvane::testing::StandInProxyFixture {
protected:
    std::unique_ptr<ServerBridge> makeBridge() {
        return std::make_unique<ServerBridge>(&hub, desktop.environment(serverUrl()));
    }
    // A bridge that found the server up.
    std::unique_ptr<ServerBridge> readyBridge() {
        auto bridge = makeBridge();
        EXPECT_TRUE(bridge->isReady());
        EXPECT_TRUE(bridge->isConnected());
        return bridge;
    }
    // A bridge that found the server up, then lost it: a call failed, and so
    // do the next echoes (all of them for 0), the liveness test first.
    std::unique_ptr<ServerBridge> lostBridge(int failingEchoes) {
        auto bridge = readyBridge();
        scriptFault(kSetActive, "broken", 1);
        scriptFault("Echo.echo", "away", failingEchoes);
        raise(C::personActive, nullptr, u"Jane");
        EXPECT_FALSE(bridge->isReady());
        return bridge;
    }
    void raise(C code, const void* data, const void* value = nullptr) {
        hub.notify(code, data, value);
    }
    int calls(const char* method) { return static_cast<int>(loggedParams(method).size()); }

    EventHookManager hub;
    FakeDesktop desktop;
};

TEST_F(ServerBridgeTest, WithTheServerDownItStartsItAndWaitsForTheReadyBroadcast) {
    scriptFault("Echo.echo", "down", 1);
    auto bridge = makeBridge();
    EXPECT_EQ(desktop.launches, std::vector<std::string>{"-start"});
    EXPECT_FALSE(bridge->isReady());

    raise(C::fileActive, u"/docs/a.txt"); // ignored while waiting
    raise(C::serverReady, nullptr);
    EXPECT_TRUE(bridge->isReady());
    EXPECT_FALSE(bridge->isConnected());
    desktop.ticks += 10'001;
    raise(C::fileActive, u"/docs/b.txt"); // connects, and is dropped
    EXPECT_TRUE(bridge->isConnected());
    EXPECT_EQ(calls(kSetActive), 0);
    raise(C::fileActive, u"/docs/c.txt");
    EXPECT_EQ(param(lastParams(kSetActive), 0, "Path"), "/docs/c.txt");
    EXPECT_EQ(calls(kSetActive), 1);
    EXPECT_EQ(desktop.launches, std::vector<std::string>{"-start"});
}

TEST_F(ServerBridgeTest, ConnectionAttemptsWhileNotConnectedComeAtMostEvery10Seconds) {
    scriptFault("Echo.echo", "down", 3);
    auto bridge = makeBridge();
    raise(C::serverReady, nullptr);
    desktop.ticks = 10'000; // not more than 10 s after the last check (0)
    raise(C::nothingActive, nullptr);
    EXPECT_EQ(calls("Echo.echo"), 1);
    desktop.ticks = 10'001;
    raise(C::nothingActive, nullptr); // attempt 2 fails
    raise(C::nothingActive, nullptr); // too soon
    EXPECT_EQ(calls("Echo.echo"), 2);
    desktop.ticks = 20'002;
    raise(C::nothingActive, nullptr); // attempt 3 fails
    desktop.ticks = 30'003;
    raise(C::nothingActive, nullptr);
    EXPECT_TRUE(bridge->isConnected());
}

TEST_F(ServerBridgeTest, AThirdStartWithin120SecondsDisablesTheBridgeForGood) {
    scriptFault("Echo.echo", "down", 1);
    auto bridge = makeBridge(); // start 1
    desktop.ticks += 60'000;
    EXPECT_TRUE(bridge->startServer()); // start 2
    desktop.ticks += 59'999;
    EXPECT_FALSE(bridge->startServer()); // refused
    EXPECT_TRUE(bridge->hasStartFailed());
    EXPECT_EQ(desktop.launches, (std::vector<std::string>{"-start", "-start"}));

    raise(C::serverReady, nullptr);
    desktop.ticks += 10'001;
    raise(C::nothingActive, nullptr); // connects
    EXPECT_TRUE(bridge->isConnected());
    raise(C::personActive, nullptr, u"Jane");
    EXPECT_EQ(calls(kSetActive), 0);
    // A new window begins 120 s after the last one began, but the bridge
    // stays disabled.
    desktop.ticks += 120'000;
    EXPECT_TRUE(bridge->startServer());
    raise(C::personActive, nullptr, u"Jane");
    EXPECT_EQ(calls(kSetActive), 0);
}

TEST_F(ServerBridgeTest, ALauncherThatCannotBeStartedDisablesTheBridge) {
    scriptFault("Echo.echo", "down", 1);
    desktop.launchWorks = false;
    auto bridge = makeBridge();
    EXPECT_TRUE(bridge->hasStartFailed());
}

TEST_F(ServerBridgeTest, AFailedCallTestsLivenessAndAReconnectKeepsTheBridgeWorking) {
    auto bridge = readyBridge();
    scriptFault(kSetActive, "broken", 1);
    scriptFault("Echo.echo", "slow", 1);
    raise(C::personActive, nullptr, u"Jane");
    // The liveness test failed, the reconnection answered: no second server.
    EXPECT_TRUE(bridge->isReady());
    EXPECT_TRUE(bridge->isConnected());
    EXPECT_TRUE(desktop.launches.empty());
    raise(C::personActive, nullptr, u"Jane");
    EXPECT_EQ(calls(kSetActive), 2);
}

TEST_F(ServerBridgeTest, ADeadServerIsRestartedAndAwaited) {
    auto bridge = lostBridge(2);
    EXPECT_EQ(desktop.launches, std::vector<std::string>{"-start"});
}

// The server stops answering for a while (a flood, a pause): the call, the
// liveness test, the reconnection and the first three tries fail. The bridge
// tries again at growing waits of at most a few seconds, and once the server
// answers it reports again, with no ready broadcast, which a running server
// never sends again.
TEST_F(ServerBridgeTest, AServerThatStopsAnsweringForAWhileIsTriedAgainUntilItAnswers) {
    auto bridge = lostBridge(5);
    EXPECT_EQ(desktop.launches, std::vector<std::string>{"-start"});
    raise(C::personActive, nullptr, u"Ignored while lost");
    while (!bridge->isReady() && desktop.retries.size() < 10) {
        desktop.ticks += desktop.retries.back();
        bridge->retry();
    }
    EXPECT_TRUE(bridge->isConnected());
    EXPECT_EQ(desktop.retries, (std::vector<std::uint32_t>{500, 1000, 2000, 4000}));
    raise(C::personActive, nullptr, u"Mary");
    EXPECT_EQ(param(lastParams(kSetActive), 0, "Name"), "Mary");
    // Found again, the bridge asks for no more tries.
    bridge->retry();
    EXPECT_EQ(desktop.retries.size(), 4u);
    EXPECT_EQ(desktop.launches, std::vector<std::string>{"-start"});
}

// A server that stays away: the tries go on every few seconds, start it again
// once a start has had its time, never more often than the start limit
// allows, and never give the bridge up; it reports once the server answers.
TEST_F(ServerBridgeTest, AServerThatStaysAwayIsStartedWithinTheLimitAndNeverGivenUp) {
    auto bridge = lostBridge(0);
    std::vector<std::uint32_t> startedAt{desktop.ticks};
    for (int i = 0; i < 45; ++i) {
        desktop.ticks += desktop.retries.back();
        const auto before = desktop.launches.size();
        bridge->retry();
        if (desktop.launches.size() > before) {
            startedAt.push_back(desktop.ticks);
        }
    }
    EXPECT_LE(*std::max_element(desktop.retries.begin(), desktop.retries.end()),
              ServerBridge::kLongestRetry);
    EXPECT_FALSE(bridge->hasStartFailed());
    ASSERT_GE(startedAt.size(), 3u);
    for (std::size_t i = 1; i < startedAt.size(); ++i) {
        EXPECT_GE(startedAt[i] - startedAt[i - 1], ServerBridge::kStartPatience);
    }
    for (std::size_t i = 2; i < startedAt.size(); ++i) {
        EXPECT_GE(startedAt[i] - startedAt[i - 2], ServerBridge::kStartWindow)
            << "three starts in one window";
    }
    control("reset"); // answers again
    desktop.ticks += desktop.retries.back();
    bridge->retry();
    EXPECT_TRUE(bridge->isReady());
    raise(C::personActive, nullptr, u"Mary");
    EXPECT_EQ(param(lastParams(kSetActive), 0, "Name"), "Mary");
}

// A followed server that ends is noticed by its process alone: its files go
// and it is started again at once; one that keeps ending waits 1 s, then
// 2 s, before its start; once the program is ending, none is started.
TEST_F(ServerBridgeTest, AServerThatEndsIsStartedAgainAfterAGrowingPause) {
    const auto startServerProcess = [&](platform::process::Process& server) {
        ASSERT_FALSE(platform::process::Process::spawn("/bin/sleep", {"600"}, {}, server));
        desktop.server = server.id();
    };
    const auto killAndNotice = [&](ServerBridge& bridge, platform::process::Process& server) {
        ASSERT_GE(bridge.serverEndFd(), 0) << "the server is not followed";
        ::kill(server.id(), SIGKILL);
        pollfd ended{bridge.serverEndFd(), POLLIN, 0};
        ASSERT_EQ(::poll(&ended, 1, 60'000), 1);
        bridge.serverEnded();
        EXPECT_EQ(bridge.serverEndFd(), -1);
    };
    platform::process::Process first;
    startServerProcess(first);
    auto bridge = readyBridge();
    killAndNotice(*bridge, first);
    EXPECT_EQ(desktop.launches, std::vector<std::string>{"-start"}) << "started again at once";
    EXPECT_EQ(desktop.removedFiles, std::vector<std::uint16_t>{4242});

    std::vector<std::string> launches{"-start"};
    for (const std::uint32_t pause : {1'000u, 2'000u}) {
        platform::process::Process next;
        startServerProcess(next);
        desktop.ticks += desktop.retries.back();
        bridge->retry();
        ASSERT_TRUE(bridge->isConnected());
        killAndNotice(*bridge, next);
        EXPECT_EQ(desktop.launches, launches) << "no start before the pause of " << pause;
        EXPECT_EQ(desktop.retries.back(), pause);
        desktop.ticks += pause - 1;
        bridge->retry();
        EXPECT_EQ(desktop.launches, launches) << "no start before the pause of " << pause;
        desktop.ticks += 1;
        bridge->retry();
        launches.emplace_back("-start");
        EXPECT_EQ(desktop.launches, launches) << "started after the pause of " << pause;
    }

    platform::process::Process last;
    startServerProcess(last);
    desktop.ticks += desktop.retries.back();
    bridge->retry();
    bridge->prepareToEnd();
    killAndNotice(*bridge, last);
    EXPECT_EQ(desktop.removedFiles.size(), 4u);
    bridge->retry();
    EXPECT_EQ(desktop.launches, launches) << "a server started while the program ends";
}

TEST_F(ServerBridgeTest, LivenessIsTestedAfterSuccessfulCallsOnlyEvery10Seconds) {
    auto bridge = readyBridge();
    const int before = calls("Echo.echo");
    raise(C::fileActive, u"/a");
    desktop.ticks = 10'000;
    raise(C::fileActive, u"/b");
    EXPECT_EQ(calls("Echo.echo"), before);
    desktop.ticks = 10'001;
    raise(C::fileActive, u"/c");
    raise(C::fileActive, u"/d");
    EXPECT_EQ(calls("Echo.echo"), before + 1);
}

TEST_F(ServerBridgeTest, FileEventsBecomeFileNounCalls) {
    auto bridge = readyBridge();
    vestrel::testing::TempFolder folder;
    const auto existing = folder.write("kept.txt", "12345").u16string();

    raise(C::itemRenamed, u"/docs/old.doc", u"/docs/new.doc");
    auto modify = lastParams("VovavAroziRPCInterface.modifyNoun");
    EXPECT_EQ(param(modify, 0), fileUrl(u"/docs/old.doc"));
    EXPECT_EQ(param(modify, 1, "Name"), "new.doc");
    EXPECT_EQ(param(modify, 1, "Path"), "/docs/new.doc");
    EXPECT_EQ(param(modify, 1, "URL"), fileUrl(u"/docs/new.doc"));
    raise(C::itemMoved, u"/a/x.doc", u"/b/x.doc");
    EXPECT_EQ(param(lastParams("VovavAroziRPCInterface.modifyNoun"), 0), fileUrl(u"/a/x.doc"));
    raise(C::itemMoved, u"/a/x.doc", nullptr); // nothing

    raise(C::itemDeleted, u"/docs/gone.doc");
    auto trash = lastParams("VovavAroziRPCInterface.moveNounToTrash");
    EXPECT_EQ(param(trash, 0, "URL"), fileUrl(u"/docs/gone.doc"));
    EXPECT_EQ(param(trash, 0, "Path"), "-");
    raise(C::itemDeleted, u""); // nothing

    raise(C::itemRestored, u"/no/longer/there.doc");
    auto added = lastParams("VovavAroziRPCInterface.addNoun");
    EXPECT_EQ(param(added, 0, "Path"), "/no/longer/there.doc");
    EXPECT_EQ(param(added, 0, "Size:long"), "-");
    EXPECT_EQ(param(added, 0, "LastModified"), "-");
    raise(C::itemRestored, existing.c_str());
    added = lastParams("VovavAroziRPCInterface.addNoun");
    EXPECT_EQ(param(added, 0, "Name"), "kept.txt");
    EXPECT_EQ(param(added, 0, "Size:long"), "5");
    EXPECT_NE(param(added, 0, "LastModified"), "-");

    EXPECT_EQ(calls("VovavAroziRPCInterface.modifyNoun"), 2);
    EXPECT_EQ(calls("VovavAroziRPCInterface.moveNounToTrash"), 1);
    EXPECT_EQ(calls("VovavAroziRPCInterface.addNoun"), 2);
}

// Two files whose names are not UTF-8 stay two nouns: each URL maps back
// to its own exact path, which the bridge reads the file's details from.
TEST_F(ServerBridgeTest, NamesThatAreNotUtf8GiveEachFileItsOwnUrl) {
    auto bridge = readyBridge();
    vestrel::testing::TempFolder folder;
    const std::string paths[] = {folder
                                     .write("bad\xFF"
                                            "2.txt",
                                            "1")
                                     .string(),
                                 folder
                                     .write("bad\xFE"
                                            "2.txt",
                                            "12")
                                     .string()};
    std::vector<std::string> urls;
    for (const auto& path : paths) {
        raise(C::itemRestored, vestrel::pathText(path).c_str());
        const auto added = lastParams("VovavAroziRPCInterface.addNoun");
        urls.push_back(param(added, 0, "URL"));
        EXPECT_EQ(vestrel::parseFileUrl(vestrel::fromNarrow(urls.back(), vestrel::kEncodingUtf8)),
                  path);
        EXPECT_EQ(param(added, 0, "Name"), "bad\uFFFD"
                                           "2.txt");
        EXPECT_EQ(param(added, 0, "Size:long"), std::to_string(urls.size()));
    }
    EXPECT_NE(urls[0], urls[1]);
}

// A browser's page of a local file is announced by its URL: the bridge
// undoes its escapes, to the path's raw bytes.
TEST_F(ServerBridgeTest, ALocalFileUrlStandsForItsPath) {
    auto bridge = readyBridge();
    const auto active = [&](const char* key) { return param(lastParams(kSetActive), 0, key); };
    raise(C::fileActive, u"file:///docs/Q3%20plan%FF.doc");
    EXPECT_EQ(active("Path"), "/docs/Q3 plan\uFFFD.doc");
    EXPECT_EQ(active("Name"), "Q3 plan\uFFFD.doc");
    EXPECT_EQ(vestrel::parseFileUrl(vestrel::fromNarrow(active("URL"), vestrel::kEncodingUtf8)),
              "/docs/Q3 plan\xFF.doc");
    raise(C::documentNamed, u"file:///docs/Q3%20plan.doc");
    EXPECT_EQ(active("Path"), "/docs/Q3 plan.doc");
    EXPECT_EQ(active("Name"), "Q3 plan.doc");
}

// A browser's page of a web server is an item by its address, never a file
// of this machine: no path, and its name the last part of the address's
// path. A control character (a line break in a file's name, or escaped in
// an address) is never stored in a name or a path; an address keeps it
// escaped.
TEST_F(ServerBridgeTest, APageAddressIsNoPathAndNoTextHoldsAControlCharacter) {
    auto bridge = readyBridge();
    const auto active = [&](const char* key) { return param(lastParams(kSetActive), 0, key); };
    const struct {
        const char16_t* location;
        const char* url; // "" for the file URL of path
        const char* name;
        const char* path; // "-": none
    } cases[] = {
        {u"http://127.0.0.1:8080/ctl.html?a=%0A%0D%00/../../etc/shadow&b=1",
         "http://127.0.0.1:8080/ctl.html?a=%0A%0D%00/../../etc/shadow&b=1", "ctl.html", "-"},
        {u"https://example.org/a%0Ab/report%20q3.pdf#top",
         "https://example.org/a%0Ab/report%20q3.pdf#top", "report q3.pdf", "-"},
        {u"http://example.org\n\r?x", "http://example.org%0A%0D?x", "example.org\uFFFD\uFFFD", "-"},
        {u"/docs/line%0Abreak%0D.txt", "", "line\uFFFDbreak\uFFFD.txt",
         "/docs/line\uFFFDbreak\uFFFD.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vestrel::toNarrow(c.location, vestrel::kEncodingUtf8));
        DocumentFileRecord record;
        record.location = c.location;
        raise(C::fileRecordActive, &record);
        if (c.url[0] != 0) {
            EXPECT_EQ(active("URL"), c.url);
        } else {
            EXPECT_EQ(
                vestrel::parseFileUrl(vestrel::fromNarrow(active("URL"), vestrel::kEncodingUtf8)),
                "/docs/line\nbreak\r.txt");
        }
        EXPECT_EQ(active("Name"), c.name);
        EXPECT_EQ(active("Path"), c.path);
    }
    raise(C::fileActive, u"/docs/tab\there.txt");
    EXPECT_EQ(active("Path"), "/docs/tab\uFFFDhere.txt");
    EXPECT_EQ(active("Name"), "tab\uFFFDhere.txt");
}

// The copy of an attachment is announced by the attachment's URL, which no
// other attachment of the same name shares: that attachment is asked for.
TEST_F(ServerBridgeTest, AnAttachmentsUrlStandsForThatAttachment) {
    auto bridge = readyBridge();
    const auto active = [&](const char* key) { return param(lastParams(kSetActive), 0, key); };
    const auto url = vestrel::makeAttachmentUrl(u"00AB12", u"notes été.txt");
    raise(C::documentNamed, url.c_str());
    EXPECT_EQ(active("URL"), vestrel::toNarrow(url, vestrel::kEncodingUtf8));
    EXPECT_EQ(active("Name"), "notes été.txt");
    EXPECT_EQ(active("Path"), "-");
    EXPECT_EQ(active("Type").rfind("com.vestrel.orvane.nouns.FileInstance", 0), 0u);
}

TEST_F(ServerBridgeTest, ActiveNounEvents) {
    auto bridge = readyBridge();
    const auto active = [&](const char* key) { return param(lastParams(kSetActive), 0, key); };

    // A document known only by its name is asked for by that name alone,
    // for the server to find among what it holds.
    raise(C::documentNamed, u"Q3%20plan.doc");
    EXPECT_EQ(active("Name"), "Q3%20plan.doc");
    EXPECT_EQ(active("URL"), "-");
    EXPECT_EQ(active("Path"), "-");
    EXPECT_EQ(active("Type").rfind("com.vestrel.orvane.nouns.FileInstance", 0), 0u);
    raise(C::fileActive, u"/docs/Q3%20plan.doc");
    EXPECT_EQ(active("Path"), "/docs/Q3%20plan.doc");
    EXPECT_EQ(active("Name"), "Q3%20plan.doc");
    EXPECT_EQ(active("Size:long"), "-"); // no such file here
    // A file that is there is made active with what the Files legend shows.
    vestrel::testing::TempFolder folder;
    const auto existing = folder.write("Plan de réunion.txt", "1234567").u16string();
    raise(C::fileActive, existing.c_str());
    EXPECT_EQ(active("Name"), "Plan de réunion.txt");
    EXPECT_EQ(active("Size:long"), "7");
    EXPECT_NE(active("LastModified"), "-");

    DocumentFileRecord record;
    record.location = u"/docs/My%20Report.doc";
    record.size = 42;
    record.modified = vestrel::DateTime(2026, 12, 14, 8, 30, 0);
    raise(C::fileRecordActive, &record);
    EXPECT_EQ(active("Path"), "/docs/My Report.doc");
    EXPECT_EQ(active("Name"), "My Report.doc");
    EXPECT_EQ(active("Size:long"), "42");
    EXPECT_EQ(active("CreationDate"), "-");
    EXPECT_NE(active("LastModified"), "-");
    record.escaped = false;
    record.size = -1;
    raise(C::fileRecordActive, &record);
    EXPECT_EQ(active("Path"), "/docs/My%20Report.doc");
    EXPECT_EQ(active("Size:long"), "-");

    const std::u16string longTopic(300, u't');
    const struct {
        MessageTexts texts;
        const char* url;
        const char* topic;
        const char* isNew;
    } messages[] = {
        {{u"00AB", u"Saved", u"Saved topic"}, "outlook:/00AB", "-", "-"},
        {{u"", u"Draft", u""}, "-", "-", "true"},
        {{u"", u"Draft", u" Q3 \tplan\r\n review "}, "-", "Q3planreview", "-"},
        {{u"", u"", longTopic.c_str()}, "-", nullptr, "-"},
    };
    for (const auto& m : messages) {
        raise(C::messageActive, &m.texts);
        if (m.url[0] != '-') {
            EXPECT_EQ(active("URL"), vestrel::toNarrow(vestrel::makeMessageUrl(m.texts.entryId),
                                                       vestrel::kEncodingUtf8));
        } else {
            EXPECT_EQ(active("URL"), "-");
        }
        if (m.topic != nullptr) {
            EXPECT_EQ(active("Topic"), m.topic);
        } else {
            EXPECT_EQ(active("Topic"), std::string(255, 't'));
        }
        EXPECT_EQ(active("tmp.IsNewMessage"), m.isNew);
        EXPECT_EQ(active("Type"), "com.vestrel.orvane.nouns.MailMessage");
    }

    raise(C::personActive, u"FFFF", u"Jane Doe");
    EXPECT_EQ(active("Name"), "Jane Doe");
    EXPECT_EQ(active("Type"), "com.vestrel.orvane.nouns.Person");
    const int setCalls = calls(kSetActive);
    raise(C::personActive, u"FFFF", u"");
    raise(C::documentNamed, u"");
    EXPECT_EQ(calls(kSetActive), setCalls);
}

TEST_F(ServerBridgeTest, ClearingReleasesExactlyTheNounTheServerMadeActive) {
    auto bridge = readyBridge();
    raise(C::nothingActive, nullptr); // nothing held: no call
    EXPECT_EQ(calls("VovavAroziRPCInterface.clearActiveNoun"), 0);

    // The stand-in makes only nouns with a URL active, so a file stands in
    // for any active noun here.
    raise(C::fileActive, u"/docs/plan.doc");
    ASSERT_NE(bridge->currentNoun(), nullptr);
    raise(C::documentWindowGone, nullptr);
    EXPECT_EQ(param(lastParams("VovavAroziRPCInterface.clearActiveNoun"), 0, "URL"),
              fileUrl(u"/docs/plan.doc"));
    EXPECT_EQ(bridge->currentNoun(), nullptr);
    raise(C::nothingActive, nullptr);
    EXPECT_EQ(calls("VovavAroziRPCInterface.clearActiveNoun"), 1);

    // A name the server holds nothing by leaves the item active before as
    // it was, and held: the end of its window clears it.
    raise(C::fileActive, u"/docs/kept.doc");
    raise(C::documentNamed, u"Not saved yet.txt");
    EXPECT_EQ(param(lastParams(kSetActive), 0, "Name"), "Not saved yet.txt");
    raise(C::documentWindowGone, nullptr);
    EXPECT_EQ(param(lastParams("VovavAroziRPCInterface.clearActiveNoun"), 0, "URL"),
              fileUrl(u"/docs/kept.doc"));
}

// The copies handed to desktop programs (opened attachments, a message's
// or a person's card) never reach the server as files, whichever event
// names them; a file merely named like such a folder does.
TEST_F(ServerBridgeTest, CopiesHandedToProgramsNeverBecomeDocuments) {
    auto bridge = readyBridge();
    const std::u16string copy = u"/tmp/orvane-attachment-Ab3xZ9/Protokoll Sitzung.txt";
    const std::u16string message = u"/var/tmp/orvane-attachment-q1W2e3/message.eml";
    const std::string copyUrl = fileUrl(copy);
    DocumentFileRecord record;
    record.location = copy.c_str();
    record.escaped = false;
    const auto sent = [&] {
        int total = 0;
        for (const char* method :
             {kSetActive, "VovavAroziRPCInterface.modifyNoun", "VovavAroziRPCInterface.addNoun",
              "VovavAroziRPCInterface.establishRelation"}) {
            total += calls(method);
        }
        return total;
    };
    const std::u16string copyUrlText = vestrel::fromNarrow(copyUrl, vestrel::kEncodingUtf8);
    const struct {
        C code;
        const void* data;
        const void* value;
    } copies[] = {
        {C::fileActive, copy.c_str(), nullptr},
        {C::fileActive, message.c_str(), nullptr},
        {C::documentNamed, u"file:///tmp/orvane-attachment-Ab3xZ9/Protokoll%20Sitzung.txt",
         nullptr},
        {C::fileRecordActive, &record, nullptr},
        {C::itemRenamed, u"/home/u/x.txt", copy.c_str()},
        {C::itemRestored, message.c_str(), nullptr},
        {C::revisionRelation, copyUrlText.c_str(), u"file:///home/u/Protokoll.txt"},
        {C::attachmentRevisionRelation, u"outlook_file:/00AB/x.txt", copyUrlText.c_str()},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(static_cast<int>(c.code));
        raise(c.code, c.data, c.value);
        EXPECT_EQ(sent(), 0);
    }
    for (const char16_t* lookAlike :
         {u"/tmp/orvane-attachment-Ab3xZ9", u"/tmp/orvane-attachment-Ab3xZ9x/a.txt",
          u"/tmp/orvane-attachment/a.txt"}) {
        raise(C::fileActive, lookAlike);
        EXPECT_EQ(param(lastParams(kSetActive), 0, "Path"),
                  vestrel::toNarrow(lookAlike, vestrel::kEncodingUtf8));
    }
}

TEST_F(ServerBridgeTest, RelationEventsBecomeRelations) {
    auto bridge = readyBridge();
    const char* method = "VovavAroziRPCInterface.establishRelation";
    const struct {
        C code;
        const char* type;
        const char* sourceUrl;
    } cases[] = {
        {C::revisionRelation, "Revision", "file://a"},
        {C::renditionRelation, "Rendition", "file://a"},
        {C::saveSyncRelation, "SaveSync", "-"},
        {C::attachmentRevisionRelation, "Revision", "file://a"},
    };
    for (const auto& c : cases) {
        raise(c.code, u"file://a", u"file://b");
        const auto params = lastParams(method);
        EXPECT_EQ(param(params, 2), c.type);
        EXPECT_EQ(param(params, 0, "URL"), c.sourceUrl);
        EXPECT_EQ(param(params, 1, "URL"), "file://b");
    }
    raise(C::revisionRelation, nullptr, nullptr);
    EXPECT_EQ(calls(method), 4);
}

TEST_F(ServerBridgeTest, TheServerIsStoppedAtTheEndUnlessTheMainProgramRuns) {
    {
        auto bridge = readyBridge();
        desktop.mainProgramRunning = true;
    }
    EXPECT_TRUE(desktop.launches.empty());
    {
        auto bridge = readyBridge();
        desktop.mainProgramRunning = false;
    }
    EXPECT_EQ(desktop.launches, (std::vector<std::string>{"-stop", "(waited for its end)"}));
    // A stop that could not be launched leaves nothing to wait for.
    desktop.launches.clear();
    {
        auto bridge = readyBridge();
        desktop.launchWorks = false;
    }
    EXPECT_EQ(desktop.launches, std::vector<std::string>{"-stop"});
}

TEST(StripTopic, RemovesBlanksAndKeeps255Characters) {
    EXPECT_EQ(stripTopic(u" a b\tc\r\nd "), u"abcd");
    EXPECT_EQ(stripTopic(std::u16string(300, u'x')), std::u16string(255, u'x'));
    EXPECT_EQ(stripTopic(std::u16string(300, u' ') + u"y"), u"y");
}

} // namespace
} // namespace orvane::watcher
