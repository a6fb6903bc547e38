#include "TestSupport.h"
#include "orvane/jnitesting/JvmTest.h"

#include <string>

namespace orvane {
namespace {

namespace winmsg = platform::winmsg;
using winmsg::testing::PeerProcess;

constexpr char kPostMessage[] = "postMessage";
constexpr char kSignature[] = "(III)I";

class FlarepostTest : public jnitesting::JvmTest {
protected:
    winmsg::testing::RuntimeScope runtime;
};

// The server signals a catcher window with its message number, the signal
// kind in wParam and always 0 in lParam.
TEST_F(FlarepostTest, PostsTheSignalToTheCatcherWindowAndAnswersZeroOnceItIsGone) {
    auto catcher = PeerProcess::start({"serve", "--class", "OrvaneTestCatcher"});
    ASSERT_TRUE(catcher);
    winmsg::Hwnd hwnd = catcher->waitReady();
    ASSERT_NE(hwnd, 0u);
    auto thrower = newObject("com/vestrel/xmlrpc/FlarepostThrower");

    const jint kinds[] = {1, 2, 7};
    for (jint kind : kinds) {
        EXPECT_NE(
            callInt(thrower.get(), kPostMessage, kSignature, static_cast<jint>(hwnd), 1026, kind),
            0)
            << kind;
        auto line = catcher->readLineStartingWith("POST");
        ASSERT_TRUE(line) << kind;
        EXPECT_EQ(*line, "POST " + std::to_string(hwnd) + " 1026 " + std::to_string(kind) + " 0");
    }

    catcher->closeStdin();
    catcher->kill();
    ASSERT_TRUE(catcher->wait());
    EXPECT_EQ(callInt(thrower.get(), kPostMessage, kSignature, static_cast<jint>(hwnd), 1026, 1),
              0);
}

} // namespace
} // namespace orvane
