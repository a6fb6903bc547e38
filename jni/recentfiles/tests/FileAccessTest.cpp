#include "PrivateDesktop.h"
#include "orvane/jni/recentfiles/FileAttributes.h"
#include "orvane/jni/recentfiles/FileOpener.h"
#include "orvane/jni/recentfiles/ShortcutLink.h"
#include "orvane/jni/recentfiles/XdgFileOpener.h"
#include "vestrel/BaseError.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvane::jni {
namespace {

namespace fs = std::filesystem;

TEST(FileAttributes, MapsWhatStatSaysOntoTheWindowsBits) {
    vestrel::testing::TempFolder root;
    const std::string folder = root.slashed();
    std::ofstream(folder + "plain.txt") << "x";
    std::ofstream(folder + "locked.txt") << "x";
    chmod((folder + "locked.txt").c_str(), 0444);
    std::ofstream(folder + ".hidden") << "x";
    fs::create_directory(folder + "sub");
    fs::create_symlink(folder + "plain.txt", folder + "to-file");
    fs::create_symlink(folder + "sub", folder + "to-folder");
    fs::create_symlink(folder + "missing", folder + "dangling");

    struct Case {
        std::string path;
        std::uint32_t attributes;
    };
    const Case cases[] = {
        {folder + "missing.txt", 0},
        {"", 0},
        {folder + "plain.txt", kAttributeArchive}, // 32 alone
        {folder + "locked.txt", kAttributeArchive | kAttributeReadOnly},
        {folder + ".hidden", kAttributeArchive | kAttributeHidden},
        {folder + "sub", kAttributeDirectory},
        {folder + "sub/", kAttributeDirectory},
        {folder + "sub/..", kAttributeDirectory},
        {folder + "to-file", kAttributeArchive | kAttributeReparsePoint},
        {folder + "to-folder", kAttributeDirectory | kAttributeReparsePoint},
        {folder + "dangling", 0},
        // Cut at the NUL it would name plain.txt.
        {folder + "plain.txt" + std::string(1, '\0') + ".x", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileAttributes(c.path), c.attributes) << c.path;
    }
}

// Answers scripted results and records what it was asked to open.
class RecordingOpener : public FileOpener {
public:
    RecordingOpener(std::uint32_t openResult, std::uint32_t openWithResult)
        : openResult_(openResult), openWithResult_(openWithResult) {}

    std::uint32_t open(const std::string& path) override {
        calls.push_back("open " + path);
        return openResult_;
    }
    std::uint32_t openWith(const std::string& path) override {
        calls.push_back("openWith " + path);
        return openWithResult_;
    }

    std::vector<std::string> calls;

private:
    std::uint32_t openResult_;
    std::uint32_t openWithResult_;
};

TEST(FileOpener, OpensTheFileOrTheShortcutsTargetAndFallsBackToChoosingAProgram) {
    vestrel::testing::TempFolder root;
    const std::string folder = root.slashed();
    const std::string document = folder + "report.odt";
    const std::string shortcut = folder + "report.lnk";
    const std::string unresolvable = folder + "broken.lnk";
    std::ofstream(document) << "x";
    fs::create_symlink(document, shortcut);
    fs::create_symlink(std::string(kMaxShortcutTarget + 10, 'x'), unresolvable);

    struct Case {
        const char* name;
        std::string path;
        std::uint32_t openResult;
        std::uint32_t openWithResult;
        std::vector<std::string> calls;
        const char16_t* errorEnd; // null: no error
    };
    const Case cases[] = {
        {"a document", document, kOpenStarted, 0, {"open " + document}, nullptr},
        {"a shortcut opens its target", shortcut, kOpenStarted, 0, {"open " + document}, nullptr},
        {"an unresolvable shortcut goes as it is",
         unresolvable,
         kOpenStarted,
         0,
         {"open " + unresolvable},
         nullptr},
        {"no program: the user chooses one for the path given, not the target",
         shortcut,
         kOpenNoAssociation,
         kOpenStarted,
         {"open " + document, "openWith " + shortcut},
         nullptr},
        {"choosing fails too",
         document,
         kOpenNoAssociation,
         kOpenNoAssociation,
         {"open " + document, "openWith " + document},
         u"error code of 31."},
        {"not found", document, kOpenFileNotFound, 0, {"open " + document}, u"error code of 2."},
        {"32 is still a failure", document, 32, 0, {"open " + document}, u"error code of 32."},
        {"33 is success", document, 33, 0, {"open " + document}, nullptr},
        {"a NUL in the path names no file",
         document + std::string(1, '\0') + ".x",
         kOpenStarted,
         0,
         {},
         u"error code of 2."},
    };
    vestrel::ReleasePool pool;
    for (const auto& c : cases) {
        RecordingOpener opener(c.openResult, c.openWithResult);
        vestrel::BaseError* error = openFile(c.path, opener);
        EXPECT_EQ(opener.calls, c.calls) << c.name;
        if (c.errorEnd == nullptr) {
            EXPECT_EQ(error, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(error->getPackage(), u"com.vestrel.orvane.fileagent.windows");
        EXPECT_EQ(error->getId(), u"errOpenFileFailed");
        EXPECT_EQ(error->getSeverity(), vestrel::kSeverityError);
        std::u16string text = error->getDefaultText();
        std::u16string end = c.errorEnd;
        EXPECT_EQ(text.find(u"Unable to open the specified file. Shell function failed with an "
                            u"error code of "),
                  0u)
            << c.name;
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << c.name;
    }
}

TEST(FileOpener, XdgOpenerReportsAMissingFileWithoutStartingAnything) {
    vestrel::testing::TempFolder root;
    XdgFileOpener opener;
    EXPECT_EQ(opener.open(root.slashed() + "missing.odt"), kOpenFileNotFound);
    EXPECT_EQ(opener.openWith(root.slashed() + "missing.odt"), kOpenNoAssociation);
}

// A stand-in xdg-open first on PATH: records its arguments and exits with
// the code in XDG_OPEN_EXIT.
class FakeXdgOpen {
public:
    FakeXdgOpen() : path_("PATH", searchPath().c_str()) {
        std::ofstream(script()) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log()
                                << "'\nexit \"$XDG_OPEN_EXIT\"\n";
        chmod(script().c_str(), 0755);
    }

    // The next run exits with code; what an earlier run recorded is gone.
    void prepare(const char* code) {
        exitCode_.set(code);
        fs::remove(log());
    }

    // What the last run got, one argument a line; empty when none ran.
    std::string arguments() const {
        std::ifstream in(log());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string script() const { return bin_.slashed() + "xdg-open"; }
    std::string log() const { return bin_.slashed() + "arguments"; }
    std::string searchPath() const {
        const char* path = std::getenv("PATH");
        return bin_.path().string() + ":" + (path != nullptr ? path : "");
    }

    vestrel::testing::TempFolder bin_;
    vestrel::testing::ScopedVariable path_;
    vestrel::testing::ScopedVariable exitCode_{"XDG_OPEN_EXIT", nullptr};
};

TEST(FileOpener, XdgOpenerRunsXdgOpenWithThePathAndMapsItsExitCode) {
    FakeXdgOpen fake;
    // A failure is explained from the desktop's settings: private ones.
    const platform::shell::testing::PrivateDesktop desktop;
    vestrel::testing::TempFolder root;
    const std::string document = root.slashed() + "report with blanks; $(rm).odt";
    std::ofstream(document) << "x";
    struct Case {
        const char* exitCode;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"0", kOpenStarted},       {"2", kOpenFileNotFound}, {"3", kOpenNoAssociation},
        {"4", kOpenNoAssociation}, {"1", kOpenFailed},
    };
    XdgFileOpener opener;
    for (const auto& c : cases) {
        fake.prepare(c.exitCode);
        EXPECT_EQ(opener.open(document), c.result) << c.exitCode;
        EXPECT_EQ(fake.arguments(), document + "\n") << c.exitCode;
    }
}

// The shell's code stays as it was; the error's cause says what failed in
// the user's terms: the file, or the program the desktop names for its type.
TEST(FileOpener, AFailedOpenSaysWhyInTheUsersTerms) {
    FakeXdgOpen fake;
    platform::shell::testing::PrivateDesktop desktop;
    desktop.setDefault("text/plain", "ghost-editor.desktop", "Ghost Editor",
                       "/usr/bin/ghost-editor %f");
    const std::string document = desktop.path("notes.md");
    std::ofstream(document) << "plain words\n";
    struct Case {
        const char* exitCode;
        std::string path;
        const char16_t* codeEnd;
        const char16_t* causeId;
        const char16_t* causeStart;
    };
    const Case cases[] = {
        {"4", document, u"error code of 31.", u"errDesktopProgramMissing",
         u"Ghost Editor is not installed"},
        {"2", document, u"error code of 2.", u"errOpenedFileMissing", u"The file "},
        {"0", desktop.path("gone.md"), u"error code of 2.", u"errOpenedFileMissing", u"The file "},
    };
    vestrel::ReleasePool pool;
    XdgFileOpener opener;
    for (const auto& c : cases) {
        fake.prepare(c.exitCode);
        vestrel::BaseError* error = openFile(c.path, opener);
        ASSERT_NE(error, nullptr) << c.exitCode;
        EXPECT_EQ(error->getId(), u"errOpenFileFailed");
        const std::u16string text = error->getDefaultText();
        const std::u16string end = c.codeEnd;
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << c.exitCode;
        const vestrel::BaseError* cause = error->getPreviousError();
        ASSERT_NE(cause, nullptr) << c.exitCode;
        EXPECT_EQ(cause->getId(), c.causeId);
        std::u16string solution;
        EXPECT_EQ(cause->getMessage(solution).rfind(c.causeStart, 0), 0u) << c.exitCode;
    }
}

TEST(FileOpener, XdgOpenerNeverPassesAPathAsAnOption) {
    FakeXdgOpen fake;
    vestrel::testing::TempFolder root;
    std::ofstream(root.slashed() + "--version") << "x";
    auto saved = fs::current_path();
    fs::current_path(root.path());
    fake.prepare("0");
    XdgFileOpener opener;
    EXPECT_EQ(opener.open("--version"), kOpenStarted);
    fs::current_path(saved);
    EXPECT_EQ(fake.arguments(), "./--version\n");
}

} // namespace
} // namespace orvane::jni
