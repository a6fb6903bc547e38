#include "orvane/jni/javaenv/HostFacts.h"
#include "orvane/jnitesting/JvmTest.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

using jnitesting::LocalRef;

class BrewhallNativesTest : public jnitesting::JvmTest {};

bool isLocalAddress(in_addr address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = address;
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return bound;
}

TEST_F(BrewhallNativesTest, ServiceNativesReportThisProcessAndHost) {
    auto service = newObject("com/vestrel/orvane/Brewhall");
    LocalRef<jclass> type(env(), env()->GetObjectClass(service.get()));

    jmethodID processSize = env()->GetMethodID(type.get(), "getProcessSize", "()J");
    ASSERT_FALSE(failedCall("GetMethodID"));
    EXPECT_GT(env()->CallLongMethod(service.get(), processSize), 0);
    ASSERT_FALSE(failedCall("getProcessSize"));

    auto text = callObject(service.get(), "getIpAddresses", "()Ljava/lang/String;");
    ASSERT_TRUE(text);
    const std::u16string answer = this->text(static_cast<jstring>(text.get()));
    ASSERT_LE(answer.size(), jni::kAddressTextLimit);
    // Checked without the native's own helpers: every full entry is an IPv4
    // address of this host (a socket can bind to it), and loopback shows only
    // alone. A machine running tests has at least loopback up.
    std::vector<std::string> entries;
    std::istringstream words(std::string(answer.begin(), answer.end()));
    for (std::string word; words >> word;) {
        entries.push_back(word);
    }
    ASSERT_FALSE(entries.empty());
    if (answer.size() == jni::kAddressTextLimit) {
        entries.pop_back(); // cut at the limit
    }
    for (const auto& entry : entries) {
        in_addr address{};
        ASSERT_EQ(inet_pton(AF_INET, entry.c_str(), &address), 1) << entry;
        EXPECT_TRUE(isLocalAddress(address)) << entry;
        if (entries.size() > 1) {
            EXPECT_NE(entry.rfind("127.", 0), 0u) << "loopback beside other addresses";
        }
    }
}

TEST_F(BrewhallNativesTest, TheTrimGivesBackTheCHeapThatWasFreedAmidWhatIsKept) {
    auto service = newObject("com/vestrel/orvane/Brewhall");
    LocalRef<jclass> type(env(), env()->GetObjectClass(service.get()));
    jmethodID processSize = env()->GetMethodID(type.get(), "getProcessSize", "()J");
    jmethodID trim = env()->GetStaticMethodID(type.get(), "trimNativeHeap", "()V");
    ASSERT_FALSE(failedCall("GetMethodID"));

    // 64 MiB in blocks small enough to share the heap, one in 64 kept: the
    // allocator cannot give back the rest by itself, as after a gathering.
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t kBlocks = 16384;
    std::vector<char*> blocks(kBlocks);
    for (char*& block : blocks) {
        block = static_cast<char*>(std::malloc(kBlock));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, kBlock);
    }
    for (std::size_t i = 0; i < kBlocks; ++i) {
        if (i % 64 != 63) {
            std::free(blocks[i]);
            blocks[i] = nullptr;
        }
    }
    const jlong before = env()->CallLongMethod(service.get(), processSize);
    ASSERT_FALSE(failedCall("getProcessSize"));
    env()->CallStaticVoidMethod(type.get(), trim);
    ASSERT_FALSE(failedCall("trimNativeHeap"));
    const jlong after = env()->CallLongMethod(service.get(), processSize);
    ASSERT_FALSE(failedCall("getProcessSize"));
    EXPECT_LT(after, before - static_cast<jlong>(32 << 20)) << before << " -> " << after;
    for (char* block : blocks) {
        std::free(block);
    }
}

} // namespace
} // namespace orvane
