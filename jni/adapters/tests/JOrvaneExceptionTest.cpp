#include "orvane/jni/adapters/JOrvaneException.h"

#include "AdapterTest.h"
#include "vestrel/ErrorLoaderRegistry.h"
#include "vestrel/FileErrorLoader.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"
#include "vestrel/testing/TempFolder.h"

#include <fstream>

namespace orvane {
namespace {

using jnitesting::LocalRef;

class JOrvaneExceptionTest : public AdapterTest {
protected:
    LocalRef<jthrowable> javaException(vestrel::BaseError* error) {
        return LocalRef<jthrowable>(env(), toJavaException(error));
    }

    jint javaSeverityField(const char* name) {
        return staticIntField("com/vestrel/OrvaneException", name);
    }

    vestrel::ReleasePool pool;
};

TEST_F(JOrvaneExceptionTest, SeverityTravelsAsTheValueOfItsField) {
    struct Case {
        vestrel::Severity severity;
        const char* field;
    };
    const Case cases[] = {
        {0, "kSeverity_None"},
        {1, "kSeverity_Inform"},
        {2, "kSeverity_Warn"},
        {3, "kSeverity_Error"},
        {4, "kSeverity_Fatal"},
        {5, "kSeverity_Implement"},
        // Off the scale: a plain error.
        {6, "kSeverity_Error"},
        {-1, "kSeverity_Error"},
    };
    for (const auto& c : cases) {
        auto* error = new vestrel::BaseError(u"p", u"i");
        error->setSeverity(c.severity);
        auto exception = javaException(error);
        EXPECT_EQ(callInt(exception.get(), "getSeverity", "()I"), javaSeverityField(c.field))
            << c.severity;
    }
}

TEST_F(JOrvaneExceptionTest, CarriesPackageIdMessageAndParameters) {
    auto* error = new vestrel::BaseError(u"com.vestrel.orvane.JNI", u"errCaf\u00e9");
    error->setDefaultText(u"Cannot open ^File^ at \u00e9tage ^Floor^.");
    error->addParameter(u"File", u"a.txt");
    error->addParameter(u"Floor", u"2");
    auto exception = javaException(error);

    EXPECT_EQ(textOf(exception.get(), "getPackage"), u"com.vestrel.orvane.JNI");
    // Only 7-bit ASCII reaches Java; every other character is a '?'.
    EXPECT_EQ(textOf(exception.get(), "getID"), u"errCaf?");
    EXPECT_EQ(textOf(exception.get(), "getMessage"), u"Cannot open a.txt at ?tage 2.");
    auto params = callObject(exception.get(), "getParamList", "()Ljava/util/Hashtable;");
    ASSERT_TRUE(params);
    EXPECT_EQ(callInt(params.get(), "size", "()I"), 2);
    auto file = entry(params.get(), "File");
    EXPECT_EQ(textOfObject(file.get()), u"a.txt");
    EXPECT_EQ(callInt(exception.get(), "getSourceExceptionCalls", "()I"), 0);
}

TEST_F(JOrvaneExceptionTest, AnErrorWithoutParametersGetsAnEmptyTable) {
    auto exception = javaException(new vestrel::BaseError(u"p", u"i"));
    EXPECT_EQ(callInt(exception.get(), "getParamListCalls", "()I"), 1);
    auto params = callObject(exception.get(), "getParamList", "()Ljava/util/Hashtable;");
    ASSERT_TRUE(params);
    EXPECT_EQ(callInt(params.get(), "size", "()I"), 0);
}

TEST_F(JOrvaneExceptionTest, TheChainOfPreviousErrorsBecomesSourceExceptions) {
    auto* innermost = new vestrel::BaseError(u"p", u"e3");
    auto* middle = new vestrel::BaseError(u"p", u"e2");
    middle->setPreviousError(innermost);
    auto* caught = new vestrel::BaseError(u"p", u"e1");
    caught->setPreviousError(middle);

    auto x1 = javaException(caught);
    EXPECT_EQ(textOf(x1.get(), "getID"), u"e1");
    auto x2 = callObject(x1.get(), "getSourceException", "()Ljava/lang/Exception;");
    ASSERT_TRUE(x2);
    EXPECT_EQ(textOf(x2.get(), "getID"), u"e2");
    auto x3 = callObject(x2.get(), "getSourceException", "()Ljava/lang/Exception;");
    ASSERT_TRUE(x3);
    EXPECT_EQ(textOf(x3.get(), "getID"), u"e3");
    EXPECT_EQ(callInt(x3.get(), "getSourceExceptionCalls", "()I"), 0);
}

TEST_F(JOrvaneExceptionTest, ALocalizedErrorCarriesItsRegisteredTextWithTheSolution) {
    vestrel::testing::TempFolder folder;
    std::string path = folder.slashed() + "com.vestrel.jnitest.usenglish.txt";
    std::ofstream(path) << "Language American English\nPackage com.vestrel.jnitest\n\n"
                           "Id errRegistered\nCritical true\nNoParamKey Registered text.\n"
                           "Solution Try again.\n";
    auto loader = std::make_unique<vestrel::FileErrorLoader>();
    ASSERT_EQ(loader->load(vestrel::fromNarrow(path, vestrel::kEncodingUtf8)), nullptr);
    ASSERT_EQ(vestrel::ErrorLoaderRegistry::instance()->registerLoader(std::move(loader)), nullptr);

    auto* registered = new vestrel::LocalizedError(u"com.vestrel.jnitest", u"errRegistered");
    registered->setDefaultText(u"Default text.");
    auto* unregistered = new vestrel::LocalizedError(u"com.vestrel.jnitest", u"errOther");
    unregistered->setDefaultText(u"Default text.");

    EXPECT_EQ(textOf(javaException(registered).get(), "getMessage"),
              u"Registered text. Try again.");
    EXPECT_EQ(textOf(javaException(unregistered).get(), "getMessage"), u"Default text.");
    vestrel::ErrorLoaderRegistry::destroyInstance();
}

} // namespace
} // namespace orvane
