#include "TestSupport.h"
#include "orvane/jnitesting/JvmTest.h"
#include "orvane/platform/winmsg/RegisteredMessages.h"

#include <string>
#include <sys/stat.h>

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

// A program of the system, in another process, learns that the server is
// ready from the registered message with the two agreed values.
TEST_F(GlintcallTest, AnotherProgramReceivesTheReadyMessage) {
    winmsg::testing::RuntimeScope runtime;
    auto program =
        PeerProcess::start({"serve", "--class", "OrvaneOSWatcher", "--register", "orvane"});
    ASSERT_TRUE(program);
    winmsg::Hwnd hwnd = program->waitReady();
    ASSERT_NE(hwnd, 0u);

    // The first three arguments carry nothing.
    EXPECT_EQ(signify(7, 8, 9, 0x1234, 0x4321), 0);

    auto line = program->readLineStartingWith("POST");
    ASSERT_TRUE(line);
    winmsg::Uint ready = winmsg::registerWindowMessage("orvane");
    EXPECT_EQ(*line, "POST " + std::to_string(hwnd) + " " + std::to_string(ready) + " " +
                         std::to_string(0x1234) + " " + std::to_string(0x4321));
    program->closeStdin();
    EXPECT_TRUE(program->wait());
}

TEST_F(GlintcallTest, AnswersMinusOneWhenTheBroadcastCannotGoOut) {
    winmsg::testing::TempFolder folder;
    std::string unsafe = folder.path().string() + "/shared";
    ASSERT_EQ(mkdir(unsafe.c_str(), 0755), 0);
    ASSERT_EQ(chmod(unsafe.c_str(), 0755), 0);
    ASSERT_EQ(setenv("ORVANE_RUNTIME_DIR", unsafe.c_str(), 1), 0);
    EXPECT_EQ(signify(0, 0, 0, 0x1234, 0x4321), -1);
    unsetenv("ORVANE_RUNTIME_DIR");
}

} // namespace
} // namespace orvane
