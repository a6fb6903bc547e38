#include "orvane/jnitesting/JvmTest.h"
#include "vestrel/testing/TempFolder.h"

namespace orvane {
namespace {

// Without the server's exception class an error still reaches Java, as a
// plain exception with the error's text.
class BacktrailWithoutExceptionClassTest : public jnitesting::JvmTest {};

TEST_F(BacktrailWithoutExceptionClassTest, AnErrorBecomesAPlainJavaException) {
    vestrel::testing::TempFolder root;
    auto agent = newObject("com/vestrel/file/FileAgentWin");
    auto missing = javaString(root.slashed() + "missing.odt");
    auto thrown = callVoid(agent.get(), "openFile", "(Ljava/lang/String;)V", missing.get());
    ASSERT_TRUE(thrown);
    EXPECT_EQ(className(thrown.get()), "java.lang.RuntimeException");
    auto message = callObject(thrown.get(), "getMessage", "()Ljava/lang/String;");
    EXPECT_EQ(text(static_cast<jstring>(message.get())),
              u"Unable to open the specified file. Shell function failed with an error code of 2.");
}

} // namespace
} // namespace orvane
