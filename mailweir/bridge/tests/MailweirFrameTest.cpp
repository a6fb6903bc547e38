#include "orvane/bridge/MailweirFrame.h"

#include "BridgeTest.h"

#include <stdexcept>

namespace orvane {
namespace {

using jnitesting::LocalRef;

class MailweirFrameTest : public BridgeTest {
protected:
    // The class, package and id of the one exception a body ends with, or
    // "none".
    template <typename Body> std::string thrownBy(NativeCatch catches, Body&& body) {
        const NativeFrame frame{
            catches, catches == NativeCatch::plain ? nullptr : &errUnknownException_JNIsyncMail,
            u"syncMail"};
        runMailweirNative(env(), frame, body);
        auto thrown = takeException();
        if (!thrown) {
            return "none";
        }
        EXPECT_FALSE(env()->ExceptionCheck());
        std::string name = className(thrown.get());
        if (name != "com.vestrel.OrvaneException") {
            return name;
        }
        auto id = stringOf(thrown.get(), "getID");
        auto package = stringOf(thrown.get(), "getPackage");
        return std::string(package.begin(), package.end()) + " " +
               std::string(id.begin(), id.end());
    }
};

TEST_F(MailweirFrameTest, EveryFailureEndsAsOneJavaException) {
    auto returned = [] {
        return static_cast<vestrel::BaseError*>(new MailweirError(errJNIOpenMessageFailed));
    };
    auto thrownError = []() -> vestrel::BaseError* {
        throw new MailweirError(errCannotOpenMessage);
    };
    auto thrownOther = []() -> vestrel::BaseError* { throw std::runtime_error("boom"); };
    auto fine = []() -> vestrel::BaseError* { return nullptr; };
    const std::string pkg = "vestrel.com.orvane.OutlookAgent ";
    EXPECT_EQ(thrownBy(NativeCatch::both, fine), "none");
    EXPECT_EQ(thrownBy(NativeCatch::both, returned), pkg + "errJNIOpenMessageFailed");
    EXPECT_EQ(thrownBy(NativeCatch::both, thrownError), pkg + "errCannotOpenMessage");
    EXPECT_EQ(thrownBy(NativeCatch::both, thrownOther), pkg + "errUnknownException_JNIsyncMail");
    // "all": an error object thrown inside is the catch-all row too.
    EXPECT_EQ(thrownBy(NativeCatch::all, thrownError), pkg + "errUnknownException_JNIsyncMail");
    EXPECT_EQ(thrownBy(NativeCatch::all, returned), pkg + "errJNIOpenMessageFailed");
    // No row of its own: named after the native.
    EXPECT_EQ(thrownBy(NativeCatch::plain, thrownOther), pkg + "errUnknownException_JNIsyncMail");
    EXPECT_EQ(thrownBy(NativeCatch::plain, thrownError), pkg + "errCannotOpenMessage");
}

TEST_F(MailweirFrameTest, AJavaExceptionAlreadyPendingIsTheAnswer) {
    auto pending = [&]() -> vestrel::BaseError* {
        auto type = findClass("java/lang/IllegalStateException");
        env()->ThrowNew(type.get(), "from a call back");
        throw JavaExceptionPending{};
    };
    EXPECT_EQ(thrownBy(NativeCatch::both, pending), "java.lang.IllegalStateException");
    // An error returned while Java's own exception is pending does not
    // replace it.
    auto both = [&]() -> vestrel::BaseError* {
        auto type = findClass("java/lang/IllegalStateException");
        env()->ThrowNew(type.get(), "first");
        return new MailweirError(errCannotOpenMessage);
    };
    EXPECT_EQ(thrownBy(NativeCatch::both, both), "java.lang.IllegalStateException");
}

} // namespace
} // namespace orvane
