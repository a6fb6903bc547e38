#include "Tracked.h"
#include "vestrel/BaseErrorReporter.h"
#include "vestrel/ErrorLoaderRegistry.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

using testing::pooledEntries;

// Every error belongs to a pool; each test gets its own, and a clean
// registry and reporter.
class BaseErrorTest : public ::testing::Test {
protected:
    void SetUp() override { ErrorLoaderRegistry::destroyInstance(); }
    void TearDown() override {
        pool.drain();
        setErrorReporter(nullptr);
        ErrorLoaderRegistry::destroyInstance();
    }

    BaseError* makeError(std::u16string package, std::u16string id, Severity severity = 3) {
        auto* error = new BaseError(std::move(package), std::move(id));
        error->setSeverity(severity);
        return error;
    }

    ReleasePool pool;
};

TEST_F(BaseErrorTest, NewErrorIsHandedToThePool) {
    auto* error = new BaseError(u"p", u"i");
    EXPECT_EQ(error->referenceCount(), 1);
    EXPECT_EQ(error->getHeldCount(), 0);
    EXPECT_EQ(pooledEntries(*error), 1);
    EXPECT_EQ(error->getSeverity(), kSeverityError);
    EXPECT_TRUE(error->isDisplayable());
    EXPECT_TRUE(error->isSecondaryFlag());
    EXPECT_FALSE(error->isReported());
    EXPECT_EQ(error->getPreviousError(), nullptr);

    auto* blank = new BaseError();
    EXPECT_EQ(blank->getSeverity(), kSeverityNone);
    EXPECT_EQ(blank->getCode(), u":");

    error->addReference();
    pool.drain();
    EXPECT_EQ(error->referenceCount(), 1);
    EXPECT_EQ(error->getHeldCount(), 1);
    error->dropReference();
}

TEST_F(BaseErrorTest, CauseLivesAsLongAsTheWrapper) {
    std::atomic<int> deaths{0};
    struct CountedError : BaseError {
        explicit CountedError(std::atomic<int>& d) : BaseError(u"p", u"inner"), deaths(d) {}
        ~CountedError() override { deaths.fetch_add(1); }
        std::atomic<int>& deaths;
    };
    auto* outer = new BaseError(u"p", u"outer");
    outer->addReference();
    outer->setPreviousError(new CountedError(deaths));
    pool.drain();
    EXPECT_EQ(deaths, 0);
    outer->dropReference();
    EXPECT_EQ(deaths, 1);
}

TEST_F(BaseErrorTest, CodeTrailListsTheChainOutermostFirst) {
    auto* inner = makeError(u"com.a", u"errInner");
    EXPECT_EQ(inner->getCodeTrail(), inner->getCode());
    EXPECT_EQ(inner->getCode(), u"com.a:errInner");
    auto* middle = makeError(u"com.b", u"errMiddle");
    middle->setPreviousError(inner);
    auto* outer = makeError(u"com.c", u"errOuter");
    outer->setPreviousError(middle);
    EXPECT_EQ(outer->getCodeTrail(), u"com.c:errOuter;com.b:errMiddle;com.a:errInner");
}

TEST_F(BaseErrorTest, SignificantErrorSkipsImplementSeverity) {
    struct Case {
        const char* name;
        std::vector<Severity> chain; // outermost first
        int expected;                // index into the chain
    };
    const Case cases[] = {
        {"implement wraps an error", {5, 3}, 1},
        {"implement only", {5, 5, 5}, 0},
        {"outer counts", {3, 5}, 0},
        {"deep", {5, 5, 0}, 2},
        {"single", {4}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BaseError*> chain;
        for (Severity severity : c.chain) {
            chain.push_back(makeError(u"p", u"i", severity));
        }
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            chain[i]->setPreviousError(chain[i + 1]);
        }
        EXPECT_EQ(chain.front()->getSignificantError(), chain[c.expected]);
    }
}

TEST_F(BaseErrorTest, ACauseThatWouldCloseACycleIsRefused) {
    struct Case {
        const char* name;
        int length;    // errors in the chain, outermost first
        int closingAt; // the error that would take the outermost as its cause
    };
    const Case cases[] = {
        {"itself", 1, 0},
        {"two errors", 2, 1},
        {"the end of a long chain", 5, 4},
        {"the middle of a chain", 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BaseError*> chain;
        for (int i = 0; i < c.length; ++i) {
            chain.push_back(makeError(u"p", u"e" + std::u16string(1, char16_t(u'0' + i))));
        }
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            chain[i]->setPreviousError(chain[i + 1]);
        }
        BaseError* before = chain[c.closingAt]->getPreviousError();
        const auto trail = chain.front()->getCodeTrail();
        chain[c.closingAt]->setPreviousError(chain.front());
        // Checked first: with a cycle the walks below would never end.
        ASSERT_EQ(chain[c.closingAt]->getPreviousError(), before);
        EXPECT_EQ(chain.front()->getCodeTrail(), trail);
        EXPECT_EQ(chain.front()->getSignificantError(), chain.front());
    }
}

TEST_F(BaseErrorTest, WrapperTakesOverTheFlagsOfItsCause) {
    auto* cause = makeError(u"p", u"cause");
    cause->setDisplayable(false);
    cause->setSecondaryFlag(false);
    auto* wrapper = makeError(u"p", u"wrapper");
    wrapper->setPreviousError(cause);
    EXPECT_FALSE(wrapper->isDisplayable());
    EXPECT_FALSE(wrapper->isSecondaryFlag());

    // Clearing the cause releases it and leaves the flags alone.
    cause->addReference();
    wrapper->setPreviousError(nullptr);
    EXPECT_EQ(wrapper->getPreviousError(), nullptr);
    EXPECT_FALSE(wrapper->isDisplayable());
    EXPECT_EQ(cause->referenceCount(), 2); // the pool's and ours
    cause->dropReference();
}

TEST_F(BaseErrorTest, SubstitutionFillsMarkers) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {"two markers", u"The value of ^param^ must be non-NULL in ^function^.",
         u"The value of x must be non-NULL in f."},
        {"double caret", u"a^^b", u"a^b"},
        {"double caret then marker", u"^^^param^", u"^x"},
        {"name with a blank", u"^not a marker^", u"^not a marker^"},
        {"closing caret opens the next marker", u"^a b^param^", u"^a bx"},
        {"missing parameter shows its name", u"see ^absent^!", u"see absent!"},
        {"lone caret", u"50^ off ^param", u"50^ off ^param"},
        {"value holding a marker is not scanned again", u"^loop^ and ^param^", u"^loop^ and x"},
        {"non-string value", u"n=^count^", u"n=12"},
        {"empty text", u"", u""},
    };
    auto* error = makeError(u"p", u"i");
    error->addParameter(u"param", u"x");
    error->addParameter(u"function", u"f");
    error->addParameter(u"loop", u"^loop^");
    PropertyValue count;
    count.setName(u"count");
    count.setInt64(12);
    error->getParameters().set(count);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = c.text;
        error->substituteParameters(text);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(BaseErrorTest, ParametersReplaceByNameAndCheckPresence) {
    auto* error = makeError(u"p", u"i");
    error->addParameter(u"a", u"1");
    error->addParameter(u"a", u"2");
    EXPECT_EQ(error->getParameters().size(), 1);
    EXPECT_EQ(error->getParameters().findConst(u"a").getString(), u"2");
    EXPECT_TRUE(error->hasParameters({}));
    EXPECT_TRUE(error->hasParameters({u"a"}));
    EXPECT_FALSE(error->hasParameters({u"a", u"b"}));
    EXPECT_FALSE(error->hasParameters({u"A"}));
    ValueList replacement;
    replacement.setString(u"b", u"3");
    error->setParameters(replacement);
    EXPECT_TRUE(error->hasParameters({u"b"}));
    EXPECT_FALSE(error->hasParameters({u"a"}));
}

class CountingReporter : public BaseErrorReporter {
public:
    bool report(BaseError* error) override {
        ++calls;
        return BaseErrorReporter::report(error);
    }
    int calls = 0;
};

TEST_F(BaseErrorTest, ReportReachesTheReporterOnce) {
    auto* error = makeError(u"p", u"i");
    EXPECT_FALSE(error->report()); // no reporter installed
    EXPECT_FALSE(error->isReported());

    CountingReporter reporter;
    setErrorReporter(&reporter);
    EXPECT_EQ(getErrorReporter(), &reporter);
    EXPECT_TRUE(error->report());
    EXPECT_TRUE(error->isReported());
    EXPECT_TRUE(error->report());
    EXPECT_EQ(reporter.calls, 1);

    auto* marked = makeError(u"p", u"j");
    marked->setReported(true);
    EXPECT_TRUE(marked->report());
    EXPECT_EQ(reporter.calls, 1);
}

TEST_F(BaseErrorTest, ReporterThatDeclinesLeavesTheErrorUnreported) {
    struct Declining : BaseErrorReporter {
        bool report(BaseError*) override { return false; }
    } reporter;
    setErrorReporter(&reporter);
    auto* error = makeError(u"p", u"i");
    EXPECT_FALSE(error->report());
    EXPECT_FALSE(error->isReported());
}

TEST_F(BaseErrorTest, BuiltInErrors) {
    struct Case {
        const char* name;
        LocalizedError* error;
        std::u16string code;
        Severity severity;
        std::u16string message;
    };
    const Case cases[] = {
        {"not implemented", makeNotImplementedError(), u"com.vestrel:notImplemented", 3,
         u"This feature has not been implemeneted yet."},
        {"function not implemented", makeFunctionNotImplementedError(u"foo"),
         u"com.vestrel:notImplemented", 5, u"The function foo has not been implemeneted yet."},
        {"null parameter", makeNullParameterError(u"x", u"f"), u"com.vestrel:nullParameter", 5,
         u"The value of x must be non-NULL in f."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error->getCode(), c.code);
        EXPECT_EQ(c.error->getSeverity(), c.severity);
        EXPECT_EQ(c.error->getMessageWithSolution(), c.message);
        std::u16string solution = u"stale";
        EXPECT_EQ(c.error->getMessage(solution), c.message);
        EXPECT_EQ(solution, u"");
    }
    auto* nullParameter = makeNullParameterError(u"x", u"f");
    EXPECT_EQ(nullParameter->getParameters().indexOf(u"param"), 0);
    EXPECT_EQ(nullParameter->getParameters().indexOf(u"function"), 1);
}

// Definitions held in memory, to choose texts without files.
class LocalizedTextTest : public BaseErrorTest {
protected:
    void define(ErrorDefinition definition) {
        auto loader = std::make_unique<ErrorLoader>();
        definition.package = u"com.test";
        definition.id = u"errTest";
        loader->addDefinition(std::move(definition));
        ASSERT_EQ(ErrorLoaderRegistry::instance()->registerLoader(std::move(loader)), nullptr);
    }

    LocalizedError* makeLocalized(const std::vector<std::u16string>& parameters) {
        auto* error = new LocalizedError(u"com.test", u"errTest");
        error->setDefaultText(u"default ^a^");
        for (const auto& name : parameters) {
            error->addParameter(name, u"<" + name + u">");
        }
        return error;
    }
};

TEST_F(LocalizedTextTest, WithoutADefinitionTheDefaultTextShows) {
    auto* error = makeLocalized({u"a"});
    std::u16string solution = u"stale";
    EXPECT_EQ(error->getMessage(solution), u"default <a>");
    EXPECT_EQ(solution, u"");
    EXPECT_EQ(error->getMessageWithSolution(), u"default <a>");
}

TEST_F(LocalizedTextTest, TextChoiceByParameters) {
    struct Case {
        const char* name;
        std::vector<std::u16string> expected;
        std::u16string withText, noText, solution;
        std::vector<std::u16string> present;
        std::u16string message, messageSolution, messageWithSolution;
    };
    const Case cases[] = {
        {"all present",
         {u"a"},
         u"with ^a^",
         u"without",
         u"fix ^a^",
         {u"a"},
         u"with <a>",
         u"fix <a>",
         u"with <a> fix <a>"},
        {"one missing: markers filled as far as they can be",
         {u"a", u"b"},
         u"with ^a^",
         u"without ^a^ ^b^",
         u"",
         {u"a"},
         u"without <a> b",
         u"",
         u"without <a> b"},
        {"none expected differs between the two forms",
         {},
         u"with",
         u"without",
         u"",
         {},
         u"without",
         u"",
         u"with"},
        {"chosen text empty: the other one",
         {u"a"},
         u"",
         u"without ^a^",
         u"",
         {u"a"},
         u"without <a>",
         u"",
         u"without <a>"},
        {"both texts empty: the default text",
         {u"a"},
         u"",
         u"",
         u"do ^a^",
         {u"a"},
         u"default <a>",
         u"do <a>",
         u"default <a> do <a>"},
        {"expected name with a leading blank never matches",
         {u" a"},
         u"with",
         u"without",
         u"",
         {u"a"},
         u"without",
         u"",
         u"without"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorLoaderRegistry::destroyInstance();
        ErrorDefinition definition;
        definition.withParametersText = c.withText;
        definition.noParametersText = c.noText;
        definition.solutionText = c.solution;
        definition.expectedParameters = c.expected;
        define(definition);
        auto* error = makeLocalized(c.present);
        std::u16string solution = u"stale";
        EXPECT_EQ(error->getMessage(solution), c.message);
        EXPECT_EQ(solution, c.messageSolution);
        EXPECT_EQ(error->getMessageWithSolution(), c.messageWithSolution);
    }
}

} // namespace
} // namespace vestrel
