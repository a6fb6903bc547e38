#include "vestrel/ErrorLoaderRegistry.h"
#include "vestrel/FileErrorLoader.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/CompletesInTime.h"
#include "vestrel/testing/TempFolder.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vestrel {
namespace {

using testing::TempFolder;

const std::filesystem::path kData = VESTREL_TEST_DATA;

class ErrorLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ErrorLoaderRegistry::destroyInstance(); }
    void TearDown() override {
        pool.drain();
        ErrorLoaderRegistry::destroyInstance();
    }

    // Loads bytes written to a file of the temp folder.
    BaseError* loadText(FileErrorLoader& loader, const std::string& bytes) {
        return loader.load(folder.write("package.usenglish.txt", bytes).u16string());
    }

    static bool inMemory(const FileErrorLoader& loader, std::u16string_view id,
                         ErrorDefinition& out) {
        return loader.ErrorLoader::findDefinition(0, loader.getPackage(), id, out);
    }

    ReleasePool pool;
    TempFolder folder;
};

TEST_F(ErrorLoaderTest, KeepsCriticalEntriesAndRereadsTheOthers) {
    FileErrorLoader loader;
    const auto path = (kData / "com.vestrel.sample.usenglish.txt").u16string();
    ASSERT_EQ(loader.load(path), nullptr);
    EXPECT_EQ(loader.getPath(), path);
    EXPECT_EQ(loader.getPackage(), u"com.vestrel.sample");
    EXPECT_EQ(loader.getLanguage(), 0);
    EXPECT_EQ(loader.getFilePriority(), 3);
    EXPECT_EQ(loader.getPriority(), 5);

    ErrorDefinition found;
    EXPECT_TRUE(inMemory(loader, u"errKept", found));
    EXPECT_EQ(found.withParametersText, u"Kept ^File^.");
    EXPECT_EQ(found.solutionText, u"Check ^File^.");
    EXPECT_EQ(found.expectedParameters, std::vector<std::u16string>{u"File"});
    EXPECT_TRUE(found.critical);
    EXPECT_FALSE(inMemory(loader, u"errReread", found));
    EXPECT_FALSE(inMemory(loader, u"errNotCritical", found));

    ASSERT_TRUE(loader.findDefinition(0, u"com.vestrel.sample", u"errReread", found));
    EXPECT_EQ(found.noParametersText, u"Read again.");
    EXPECT_EQ(found.expectedParameters, (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_FALSE(loader.findDefinition(0, u"com.vestrel.other", u"errReread", found));
    EXPECT_FALSE(loader.findDefinition(1, u"com.vestrel.sample", u"errReread", found));

    std::vector<ErrorDefinition> all;
    ASSERT_EQ(loader.readDefinitions(all), nullptr);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_FALSE(all[2].critical); // "yes" and "false" are not true words
}

TEST_F(ErrorLoaderTest, FileThatVanishesStillAnswersFromMemory) {
    FileErrorLoader loader;
    ASSERT_EQ(loadText(loader, "Package p\nId kept\nCritical t\nNoParamKey k\nId other\n"),
              nullptr);
    std::filesystem::remove(folder.path() / "package.usenglish.txt");
    ErrorDefinition found;
    EXPECT_TRUE(loader.findDefinition(0, u"p", u"kept", found));
    EXPECT_FALSE(loader.findDefinition(0, u"p", u"other", found));
    std::vector<ErrorDefinition> all;
    auto* error = loader.readDefinitions(all);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"couldNotFindFile");
}

TEST_F(ErrorLoaderTest, EditsToOrdinaryEntriesApplyAtOnce) {
    FileErrorLoader loader;
    ASSERT_EQ(loadText(loader, "Package p\nId e\nNoParamKey old\n"), nullptr);
    folder.write("package.usenglish.txt", "Package p\nId e\nNoParamKey new\n");
    ErrorDefinition found;
    ASSERT_TRUE(loader.findDefinition(0, u"p", u"e", found));
    EXPECT_EQ(found.noParametersText, u"new");
}

// Sets a file's modification time some way into the past, as a file that
// was installed earlier has.
void backdate(const std::filesystem::path& file, const timespec& when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST_F(ErrorLoaderTest, AnUnchangedFileIsNotParsedAgain) {
    FileErrorLoader loader;
    ASSERT_EQ(loadText(loader, "Package p\nId e\nNoParamKey old\n"), nullptr);
    const auto file = folder.path() / "package.usenglish.txt";
    const timespec hourAgo{::time(nullptr) - 3600, 0};
    backdate(file, hourAgo);
    ErrorDefinition found;
    ASSERT_TRUE(loader.findDefinition(0, u"p", u"e", found));
    EXPECT_EQ(found.noParametersText, u"old");

    // The same size and time as before: the loader answers from what it
    // parsed, without reading the file again.
    folder.write("package.usenglish.txt", "Package p\nId e\nNoParamKey bad\n");
    backdate(file, hourAgo);
    ASSERT_TRUE(loader.findDefinition(0, u"p", u"e", found));
    EXPECT_EQ(found.noParametersText, u"old");

    // Any other time is a change.
    backdate(file, timespec{hourAgo.tv_sec + 1, 0});
    ASSERT_TRUE(loader.findDefinition(0, u"p", u"e", found));
    EXPECT_EQ(found.noParametersText, u"bad");
}

TEST_F(ErrorLoaderTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    const auto fifo = folder.path() / "fifo.usenglish.txt";
    // Opening the FIFO for writing lets a reader stuck in opening it go on.
    auto unblock = [&] { ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)); };

    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    vestrel::testing::expectCompletesInTime(
        [&] {
            ReleasePool threadPool;
            FileErrorLoader loader;
            BaseError* error = loader.load(fifo.u16string());
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->getCode(), u"com.vestrel.error:couldNotFindFile");
        },
        unblock);

    // A loaded file that is replaced by a FIFO afterwards.
    ASSERT_EQ(::unlink(fifo.c_str()), 0);
    FileErrorLoader loader;
    ASSERT_EQ(loader.load(folder.write("fifo.usenglish.txt", "Package p\nId e\n").u16string()),
              nullptr);
    ASSERT_EQ(::unlink(fifo.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    vestrel::testing::expectCompletesInTime(
        [&] {
            ErrorDefinition found;
            EXPECT_FALSE(loader.findDefinition(0, u"p", u"e", found));
        },
        unblock);
}

TEST_F(ErrorLoaderTest, EntriesAreCappedInNumberAndSize) {
    auto entries = [](int count) {
        std::string text = "Package p\n";
        for (int i = 0; i < count; ++i) {
            text += "Id e" + std::to_string(i) + "\n";
        }
        return text;
    };
    const std::string longText(64 * 1024 - 64, 'x');
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {"as many entries as allowed", entries(10000), true},
        {"one entry more", entries(10001), false},
        {"a long entry", "Id e\nNoParamKey " + longText + "\n", true},
        {"an entry over 64 KiB",
         "Id e\nNoParamKey " + longText + "\nSolution " + std::string(100, 'y') + "\n", false},
        {"a long comment inside an entry counts", "Id e\n#" + longText + longText + "\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileErrorLoader loader;
        BaseError* error = loadText(loader, c.text);
        if (c.loads) {
            EXPECT_EQ(error, nullptr);
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getCode(), u"com.vestrel.error:badErrorFileParsing");
    }
}

TEST_F(ErrorLoaderTest, FileFormat) {
    struct Case {
        const char* name;
        std::string text;
        bool parses;
        std::vector<std::u16string> expected; // of the first entry, when it parses
    };
    const Case cases[] = {
        {"empty file", "", true, {}},
        {"comments and blank lines", "# c\n \t\r\n\nPackage p\nId e\n", true, {}},
        {"last line without terminator", "Package p\nId e\nParamsExpected a,b", true, {u"a", u"b"}},
        {"blank after a comma starts the name", "Id e\nParamsExpected a, b\n", true, {u"a", u" b"}},
        {"empty pieces before commas count, a trailing one does not",
         "Id e\nParamsExpected ,a,\n",
         true,
         {u"", u"a"}},
        {"several lines add up", "Id e\nParamsExpected a\nParamsExpected b\n", true, {u"a", u"b"}},
        {"names derived from two markers",
         "Id e\nWithParamKey ^x^ and ^y^ and ^^\n",
         true,
         {u"x", u"y"}},
        {"derived names skip blanks and keep duplicates",
         "Id e\nWithParamKey ^a b^c^ ^c^ ^open\n",
         true,
         {u"c", u"c"}},
        {"keyword alone has an empty value", "Id\nSolution\n", true, {}},
        {"Package after the first Id", "Id e\nPackage p\n", false, {}},
        {"Language after the first Id", "Id e\nLanguage French\n", false, {}},
        {"Solution before the first Id", "Solution s\nId e\n", false, {}},
        {"Critical before the first Id", "Critical true\n", false, {}},
        {"unknown line", "Id e\nHello\n", false, {}},
        {"keywords are case-sensitive", "id e\n", false, {}},
        {"indented keyword", " Id e\n", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileErrorLoader loader;
        BaseError* error = loadText(loader, c.text);
        if (!c.parses) {
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->getCode(), u"com.vestrel.error:badErrorFileParsing");
            EXPECT_EQ(error->getMessageWithSolution(),
                      u"Found but could not parse error file : " + loader.getPath() + u".");
            continue;
        }
        ASSERT_EQ(error, nullptr);
        std::vector<ErrorDefinition> all;
        ASSERT_EQ(loader.readDefinitions(all), nullptr);
        if (all.empty()) {
            EXPECT_TRUE(c.expected.empty());
            continue;
        }
        EXPECT_EQ(all.front().expectedParameters, c.expected);
    }
}

TEST_F(ErrorLoaderTest, HeaderValues) {
    struct Case {
        const char* name;
        std::string header;
        Language language;
        int priority;
    };
    const Case cases[] = {
        {"defaults", "", 0, 5},
        {"language name with more after it", "Language American English (US)\n", 0, 5},
        {"unknown language", "Language Klingon\n", 7, 5},
        {"lower-case language", "Language french\n", 7, 5},
        {"German", "Language German\n", 4, 5},
        {"priority like atoi", "Priority  \t-12abc\n", 0, -12},
        {"priority without digits", "Priority high\n", 0, 0},
        {"repeated header keeps the last", "Priority 1\nPriority 2\n", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileErrorLoader loader;
        ASSERT_EQ(loadText(loader, c.header + "Package p\nId e\nCritical True\n"), nullptr);
        EXPECT_EQ(loader.getLanguage(), c.language);
        EXPECT_EQ(loader.getFilePriority(), c.priority);
        ErrorDefinition found;
        EXPECT_TRUE(loader.ErrorLoader::findDefinition(c.language, u"p", u"e", found));
    }
}

TEST_F(ErrorLoaderTest, LinesEndAtEitherTerminatorAndBytesMapOneToOne) {
    FileErrorLoader loader;
    ASSERT_EQ(loadText(loader, "Package p\r\nId e\rCritical TRUE\nNoParamKey caf\xE9\r\n"),
              nullptr);
    ErrorDefinition found;
    ASSERT_TRUE(inMemory(loader, u"e", found));
    EXPECT_EQ(found.noParametersText, u"caf\xFFE9");
}

TEST_F(ErrorLoaderTest, MissingFileOrFolderCannotBeRegistered) {
    for (const auto& path : {folder.path() / "absent.usenglish.txt", folder.path()}) {
        SCOPED_TRACE(path.string());
        FileErrorLoader loader;
        auto* error = loader.load(path.u16string());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getCode(), u"com.vestrel.error:couldNotFindFile");
        EXPECT_EQ(error->getSeverity(), kSeverityError);
        EXPECT_EQ(error->getParameters().findConst(u"File").getString(), path.u16string());
        EXPECT_EQ(error->getMessageWithSolution(),
                  u"Could not register error file : " + path.u16string() + u".");
        EXPECT_EQ(loader.getPackage(), u"");
    }
}

TEST_F(ErrorLoaderTest, FailedLoadChangesNothingButThePath) {
    FileErrorLoader loader;
    ASSERT_EQ(loadText(loader, "Package p\nPriority 2\nId e\nCritical t\n"), nullptr);
    ASSERT_NE(loadText(loader, "Package q\nHello\n"), nullptr);
    EXPECT_EQ(loader.getPackage(), u"p");
    EXPECT_EQ(loader.getFilePriority(), 2);
    ErrorDefinition found;
    EXPECT_TRUE(inMemory(loader, u"e", found));
}

TEST_F(ErrorLoaderTest, PathWithNonAsciiFolderOpens) {
    TempFolder outer;
    std::filesystem::create_directory(outer.path() / u8"r\u00e9sum\u00e9");
    auto file = outer.write(u8"r\u00e9sum\u00e9/p.usenglish.txt", "Package p\nId e\n");
    FileErrorLoader loader;
    EXPECT_EQ(loader.load(file.u16string()), nullptr);
}

class RegistryTest : public ErrorLoaderTest {
protected:
    // A loader that logs each question; it knows only the id equal to its name.
    struct NamedLoader : ErrorLoader {
        NamedLoader(std::u16string name, int priority, std::vector<std::u16string>& log)
            : name(std::move(name)), log(log) {
            setPriority(priority);
        }
        bool findDefinition(Language, std::u16string_view, std::u16string_view id,
                            ErrorDefinition& out) const override {
            log.push_back(name);
            out.noParametersText = name;
            return id == name;
        }
        std::u16string name;
        std::vector<std::u16string>& log;
    };
};

TEST_F(RegistryTest, LowerPriorityIsAskedFirstAndTiesKeepRegistrationOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, int>> loaders; // in registration order
        std::vector<std::u16string> asked;
    };
    const Case cases[] = {
        {"5 then 3", {{u"five", 5}, {u"three", 3}}, {u"three", u"five"}},
        {"equal priorities", {{u"first", 5}, {u"second", 5}}, {u"first", u"second"}},
        {"mixed",
         {{u"c", 9}, {u"b1", 4}, {u"a", 1}, {u"b2", 4}, {u"neg", -2}},
         {u"neg", u"a", u"b1", u"b2", u"c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorLoaderRegistry::destroyInstance();
        std::vector<std::u16string> log;
        for (const auto& [name, priority] : c.loaders) {
            ASSERT_EQ(ErrorLoaderRegistry::instance()->registerLoader(
                          std::make_unique<NamedLoader>(name, priority, log)),
                      nullptr);
        }
        ErrorDefinition found;
        EXPECT_FALSE(ErrorLoaderRegistry::instance()->lookup(u"p", u"unknown", found));
        EXPECT_EQ(log, c.asked);

        // The first loader that knows the id answers; later ones are not asked.
        log.clear();
        const auto& middle = c.asked[c.asked.size() / 2];
        ASSERT_TRUE(ErrorLoaderRegistry::instance()->lookup(u"p", middle, found));
        EXPECT_EQ(found.noParametersText, middle);
        EXPECT_EQ(log.back(), middle);
        EXPECT_EQ(log.size(), c.asked.size() / 2 + 1);
    }
}

TEST_F(RegistryTest, ALoaderThatTakesLongDoesNotHoldUpRegistration) {
    // Asked for anything, it waits until the test lets it go, as a loader
    // reading a slow file would.
    struct SlowLoader : ErrorLoader {
        bool findDefinition(Language, std::u16string_view, std::u16string_view,
                            ErrorDefinition&) const override {
            asked.set_value();
            release.wait();
            return false;
        }
        mutable std::promise<void> asked;
        std::shared_future<void> release;
    };
    std::promise<void> release;
    auto slow = std::make_unique<SlowLoader>();
    slow->release = release.get_future().share();
    auto asked = slow->asked.get_future();
    ASSERT_EQ(ErrorLoaderRegistry::instance()->registerLoader(std::move(slow)), nullptr);
    auto lookup = std::async(std::launch::async, [] {
        ErrorDefinition found;
        return ErrorLoaderRegistry::instance()->lookup(u"p", u"e", found);
    });
    asked.wait();

    std::vector<std::u16string> log;
    auto registration = std::async(std::launch::async, [&] {
        ReleasePool threadPool;
        return ErrorLoaderRegistry::instance()->registerLoader(
            std::make_unique<NamedLoader>(u"e", 9, log));
    });
    const bool registered =
        registration.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(registered) << "registration waited for the look-up";
    release.set_value();
    EXPECT_EQ(registration.get(), nullptr);
    EXPECT_FALSE(lookup.get()) << "a look-up asks the loaders it began with";
}

TEST_F(RegistryTest, EmptyRegistryAndNullLoader) {
    ErrorDefinition found;
    EXPECT_FALSE(ErrorLoaderRegistry::instance()->lookup(u"p", u"e", found));
    auto* error = ErrorLoaderRegistry::instance()->registerLoader(nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"nullParameter");
}

TEST_F(RegistryTest, FailedInitialisationKeepsTheLoaderOut) {
    struct FailingLoader : ErrorLoader {
        BaseError* loadDefinitions() override { return new BaseError(u"p", u"errLoad"); }
    };
    auto* error =
        ErrorLoaderRegistry::instance()->registerLoader(std::make_unique<FailingLoader>());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errLoad");
    ErrorDefinition found;
    EXPECT_FALSE(ErrorLoaderRegistry::instance()->findInLoaders(0, u"p", u"e", found));
}

TEST_F(RegistryTest, LocalizedErrorTakesItsTextsFromRegisteredFiles) {
    for (const char* name :
         {"com.vestrel.sample.usenglish.txt", "com.vestrel.french.usenglish.txt"}) {
        auto loader = std::make_unique<FileErrorLoader>();
        ASSERT_EQ(loader->load((kData / name).u16string()), nullptr);
        ASSERT_EQ(ErrorLoaderRegistry::instance()->registerLoader(std::move(loader)), nullptr);
    }
    struct Case {
        const char* name;
        std::u16string package, id;
        std::vector<std::pair<std::u16string, std::u16string>> parameters;
        std::u16string message;
    };
    const Case cases[] = {
        {"critical entry",
         u"com.vestrel.sample",
         u"errKept",
         {{u"File", u"a.txt"}},
         u"Kept a.txt. Check a.txt."},
        {"re-read entry, all parameters",
         u"com.vestrel.sample",
         u"errReread",
         {{u"first", u"1"}, {u"second", u"2"}},
         u"Read 1 and 2 again."},
        {"re-read entry, one missing",
         u"com.vestrel.sample",
         u"errReread",
         {{u"first", u"1"}},
         u"Read again."},
        {"French file is never reached", u"com.vestrel.french", u"errFrench", {}, u"fallback"},
        {"unknown id", u"com.vestrel.sample", u"errNone", {}, u"fallback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* error = new LocalizedError(c.package, c.id);
        error->setDefaultText(u"fallback");
        for (const auto& [name, value] : c.parameters) {
            error->addParameter(name, value);
        }
        EXPECT_EQ(error->getMessageWithSolution(), c.message);
    }

    // Destroying the registry forgets every text.
    ErrorLoaderRegistry::destroyInstance();
    auto* error = new LocalizedError(u"com.vestrel.sample", u"errKept");
    error->setDefaultText(u"fallback");
    EXPECT_EQ(error->getMessageWithSolution(), u"fallback");
}

} // namespace
} // namespace vestrel
