#include "TestSupport.h"
#include "orvane/jnitesting/JvmTest.h"
#include "orvane/platform/winmsg/RegisteredMessages.h"
#include "vestrel/testing/ScopedVariable.h"

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace orvane {
namespace {

namespace winmsg = platform::winmsg;
using winmsg::testing::PeerProcess;

constexpr char kSignifyLegend[] = "signifyLegend";
constexpr char kSignature[] = "(IIIII)I";

class GlintcallTest : public jnitesting::JvmTest {
protected:
    jint signify(jint first, jint second, jint third, jint wParam, jint lParam) {
        auto notifier = newObject("com/vestrel/tomcat/service/http/Glintcall");
        return callInt(notifier.get(), kSignifyLegend, kSignature, first, second, third, wParam,
                       lParam);
    }
};

// Every program of the system, each in a process of its own, learns that the
// server is ready from the registered message with the two agreed values.
TEST_F(GlintcallTest, EveryTopLevelWindowReceivesTheReadyMessage) {
    winmsg::testing::RuntimeScope runtime;
    std::vector<std::unique_ptr<PeerProcess>> programs;
    for (const char* windowClass : {"OrvaneOSWatcher", "OrvaneMainFrame", "OrvaneSetup"}) {
        programs.push_back(
            PeerProcess::start({"serve", "--class", windowClass, "--register", "orvane"}));
    }
    std::vector<winmsg::Hwnd> windows;
    for (auto& program : programs) {
        ASSERT_TRUE(program);
        windows.push_back(program->waitReady());
        ASSERT_NE(windows.back(), 0u);
    }

    // The first three arguments carry nothing.
    EXPECT_EQ(signify(7, 8, 9, 0x1234, 0x4321), 0);

    const winmsg::Uint ready = winmsg::registerWindowMessage("orvane");
    for (std::size_t i = 0; i < programs.size(); ++i) {
        auto line = programs[i]->readLineStartingWith("POST");
        ASSERT_TRUE(line) << "window " << i;
        EXPECT_EQ(*line, "POST " + std::to_string(windows[i]) + " " + std::to_string(ready) + " " +
                             std::to_string(0x1234) + " " + std::to_string(0x4321));
        programs[i]->closeStdin();
        EXPECT_TRUE(programs[i]->wait());
    }
}

TEST_F(GlintcallTest, AnswersMinusOneWhenTheBroadcastCannotGoOut) {
    winmsg::testing::TempFolder folder;
    std::string unsafe = folder.path().string() + "/shared";
    ASSERT_EQ(mkdir(unsafe.c_str(), 0755), 0);
    ASSERT_EQ(chmod(unsafe.c_str(), 0755), 0);
    vestrel::testing::ScopedVariable runtime("ORVANE_RUNTIME_DIR", unsafe.c_str());
    EXPECT_EQ(signify(0, 0, 0, 0x1234, 0x4321), -1);
}

} // namespace
} // namespace orvane
