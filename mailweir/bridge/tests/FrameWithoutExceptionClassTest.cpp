#include "orvane/bridge/MailweirFrame.h"
#include "orvane/jnitesting/BrewhallTest.h"

namespace orvane {
namespace {

// A VM whose class path lacks the server's exception class.
class FrameWithoutExceptionClassTest : public jnitesting::BrewhallTest {};

TEST_F(FrameWithoutExceptionClassTest, AnErrorStillReachesJavaAsOneException) {
    vestrel::ReleasePool pool;
    const NativeFrame frame{NativeCatch::both, &errUnknownException_JNIsyncMail, u"syncMail"};
    runMailweirNative(env(), frame, [] {
        return static_cast<vestrel::BaseError*>(new MailweirError(errJNIOpenMessageFailed));
    });
    auto thrown = takeException();
    ASSERT_TRUE(thrown);
    EXPECT_FALSE(env()->ExceptionCheck()) << "a second exception";
    EXPECT_EQ(className(thrown.get()), "java.lang.RuntimeException");
    auto message = callObject(thrown.get(), "getMessage", "()Ljava/lang/String;");
    EXPECT_EQ(text(static_cast<jstring>(message.get())), u"Orvane failed to open the message.");
}

} // namespace
} // namespace orvane
