// The user's programs reach the user's own data server and no one else's:
// once the server has ended, another user who listens on its port, or whose
// socket is put where the server's was, receives not one byte of a call.

#include "StandInProxyFixture.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <orvane/model/FileInstance.h>
#include <orvane/platform/http/ServerSocket.h>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/process/ProgramLocation.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace process = platform::process;
using vestrel::testing::ScopedVariable;
using vestrel::testing::TempFolder;

constexpr int kNobody = 65534;
constexpr auto kDeadline = std::chrono::seconds(60);

// A listener of user nobody on a port ("tcp PORT") or a socket file
// ("unix PATH"): prints "listening" once it listens; on SIGTERM, the
// connections it took and the bytes that reached it, "connections bytes".
constexpr const char* kImpostor = R"(
import os, select, signal, socket, sys
kind, where = sys.argv[1], sys.argv[2]
if kind == "tcp":
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", int(where)))
else:
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(where)
    os.chmod(where, 0o666)
listener.listen(64)
# SIGTERM only wakes the loop, which then takes what is still queued: a
# connection made and dropped before the loop came round is counted too.
wake_read, wake_write = os.pipe()
os.set_blocking(wake_write, False)
signal.set_wakeup_fd(wake_write)
signal.signal(signal.SIGTERM, lambda *_: None)
counts = [0, 0]
taken = []
def read_all(s):
    while True:
        try:
            data = s.recv(65536)
        except BlockingIOError:
            return True
        counts[1] += len(data)
        if not data:
            return False
print("listening", flush=True)
while True:
    ready, _, _ = select.select([wake_read, listener, *taken], [], [])
    if wake_read in ready:
        break
    for s in ready:
        if s is listener:
            taken.append(listener.accept()[0])
            taken[-1].setblocking(False)
            counts[0] += 1
        elif not read_all(s):
            taken.remove(s)
            s.close()
listener.setblocking(False)
while True:
    try:
        taken.append(listener.accept()[0])
    except BlockingIOError:
        break
    taken[-1].setblocking(False)
    counts[0] += 1
for s in taken:
    read_all(s)
print(*counts, flush=True)
)";

// One line of a child's output, or "" at its end or the deadline.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    pollfd entry{fd, POLLIN, 0};
    while (::poll(&entry, 1, 60'000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

class Impostor {
public:
    Impostor(const char* kind, const std::string& where) {
        process::SpawnOptions options;
        options.standardOutput = process::Stream::pipe;
        const auto setpriv = process::findProgram("setpriv");
        // Debian's own, which every user may run.
        const fs::path python = "/usr/bin/python3";
        EXPECT_FALSE(process::Process::spawn(
            *setpriv,
            {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
             "--clear-groups", python.string(), "-c", kImpostor, kind, where},
            options, process_));
        output_ = process_.takeStandardOutput();
        listening_ = readLine(output_.get()) == "listening";
    }

    bool listening() const { return listening_; }

    // "connections bytes" that reached it.
    std::string counts() {
        ::kill(process_.id(), SIGTERM);
        std::string line = readLine(output_.get());
        process_.waitFor(kDeadline);
        return line;
    }

private:
    process::Process process_;
    platform::UniqueFd output_;
    bool listening_ = false;
};

bool canActAsAnotherUser() {
    return ::geteuid() == 0 && process::findProgram("setpriv") && fs::exists("/usr/bin/python3");
}

TEST(OwnServerTest, AnotherUsersListenerWhereTheEndedServerWasReceivesNoByteOfACall) {
    if (!canActAsAnotherUser()) {
        GTEST_SKIP() << "needs root, setpriv and python3 to act as user nobody";
    }
    TempFolder folder("/tmp");
    const fs::path runtime = folder.path() / "runtime";
    ScopedVariable runtimeVariable("ORVANE_RUNTIME_DIR", runtime.c_str());
    vestrel::ReleasePool pool;
    auto proxy = vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    auto server = std::make_unique<standin::StandInServer>();
    const auto port = static_cast<std::uint16_t>(server->port());
    ASSERT_EQ(proxy->attachToInterface(server->url().c_str()), nullptr);
    server.reset(); // it crashed, say

    // The other user took the port at once; and in the worst case its socket
    // even lies where the server's was (a runtime folder opened up meanwhile).
    fs::permissions(folder.path(), fs::perms::all);
    Impostor onPort("tcp", std::to_string(port));
    Impostor onSocket("unix", (folder.path() / "theirs.sock").string());
    ASSERT_TRUE(onPort.listening());
    ASSERT_TRUE(onSocket.listening());

    for (const bool socketPlanted : {false, true}) {
        SCOPED_TRACE(socketPlanted ? "their socket planted" : "their port only");
        if (socketPlanted) {
            fs::rename(folder.path() / "theirs.sock",
                       platform::http::serverSocketFile(runtime, port));
        }
        bool alive = true;
        EXPECT_NE(proxy->isAlive(alive), nullptr);
        EXPECT_FALSE(alive);
        auto file = vestrel::Ref<FileInstance>::adopt(new FileInstance);
        file->setURL(u"file:///home/me/Private/plans.odt");
        BaseNoun* active = nullptr;
        EXPECT_NE(proxy->setActiveNoun(file.get(), active), nullptr);
    }
    EXPECT_EQ(onPort.counts(), "0 0") << "connections and bytes on the port";
    // The socket's connection was taken and dropped unwritten: its listener is not this user's.
    EXPECT_EQ(onSocket.counts(), "2 0") << "connections and bytes on the socket";
}

} // namespace
} // namespace orvane
