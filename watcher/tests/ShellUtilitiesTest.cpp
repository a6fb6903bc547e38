#include "orvane/watcher/ShellUtilities.h"

#include <gtest/gtest.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher {
namespace {

TEST(ShellUtilities, ExtensionsComeFromTheLastPathComponent) {
    const struct {
        std::u16string text;
        std::u16string extension;
    } cases[] = {
        {u"Report.DOC", u"doc"},   {u"/a/b/archive.tar.GZ", u"gz"}, {u"/v1.2/notes", u""},
        {u"C:\\v1.2\\notes", u""}, {u"ends with dot.", u""},        {u"", u""},
        {u"no extension", u""},    {u"/home/.profile", u"profile"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extensionOf(c.text), c.extension) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(ShellUtilities, FileNamesAndFolders) {
    EXPECT_EQ(fileNameOf(u"/a/b/c.txt"), u"c.txt");
    EXPECT_EQ(fileNameOf(u"C:\\x\\y.doc"), u"y.doc");
    EXPECT_EQ(fileNameOf(u"plain"), u"plain");
    EXPECT_EQ(fileNameOf(u""), u"");
    std::u16string folder = u"x";
    std::u16string name = u"y";
    splitPath(u"/a/b/c.txt", folder, name);
    EXPECT_EQ(folder, u"/a/b");
    EXPECT_EQ(name, u"c.txt");
    splitPath(u"plain", folder, name);
    EXPECT_EQ(folder, u"");
    EXPECT_EQ(name, u"");
}

TEST(ShellUtilities, DocumentNamesFromWindowTitles) {
    const struct {
        std::u16string title;
        int application;
        std::u16string name;
    } cases[] = {
        {u"plan.doc - Word", 8, u"plan.doc"},        {u"plan", 8, u"plan"},
        {u"-leading dash", 8, u"-leading dash"},     {u"C:\\docs\\plan.txt", 16, u"plan.txt"},
        {u"layout.indd@50%-x", 1, u"layout.indd"},   {u"layout.indd@50%", 1, u"layout.indd@50%"},
        {u"photo.psd: RGB", 3, u"photo.psd"},        {u"photo.psd @ 66%", 3, u"photo.psd"},
        {u"photo.psd @ 66%", 24, u"photo.psd"},      {u"photo.psd : RGB", 5, u"photo.psd : RGB"},
        {u"photo.psd @ 66%", 0, u"photo.psd @ 66%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameFromTitle(c.title, c.application), c.name)
            << std::string(c.title.begin(), c.title.end());
    }
    EXPECT_EQ(documentNameFromTitle(u"file:///site/My%20Page.htm", 2), u"My Page.htm");
    EXPECT_EQ(documentNameFromTitle(u"Q3%20plan.doc", 8), u"Q3%20plan.doc");
}

// The names editors give a new document until it is saved; a file's name
// (with an extension) or a word that merely begins like them is none.
TEST(ShellUtilities, NamesOfDocumentsNeverSaved) {
    const struct {
        std::u16string name;
        bool unsaved;
    } cases[] = {
        {u"Untitled Document 1", true},
        {u"untitled document 12", true},
        {u"Untitled 1", true},
        {u"Untitled1", true},
        {u"Untitled-3", true},
        {u"Untitled", true},
        {u"Unsaved Document 2", true},
        {u"New Document", true},
        {u"Untitled Document", true},
        {u"Untitled Document 1.txt", false},
        {u"Untitled 1.odt", false},
        {u"Untitled Documents", false},
        {u"Newsletter", false},
        {u"New", false},
        {u"Unsaved", false},
        {u"Untitled 1a", false},
        {u"My Untitled Document 1", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isUnsavedDocumentName(c.name), c.unsaved)
            << std::string(c.name.begin(), c.name.end());
    }
}

TEST(ShellUtilities, FileInfoFillsOnlyForExistingFiles) {
    vestrel::testing::TempFolder folder;
    const auto file = folder.write("a.txt", "hello");
    FileMatch match;
    match.processId = 9;
    ASSERT_TRUE(fileInfo(file.u16string(), match));
    EXPECT_EQ(match.path, file.u16string());
    EXPECT_EQ(match.processId, 0u);
    EXPECT_NE(match.lastWrite, 0u);
    FileMatch untouched;
    untouched.path = u"kept";
    EXPECT_FALSE(fileInfo(folder.path().u16string(), untouched)); // a folder
    EXPECT_FALSE(fileInfo(u"/no/such/file", untouched));
    EXPECT_EQ(untouched.path, u"kept");
    // A name that is not UTF-8 is found by its exact bytes.
    const auto odd = folder.write("bad\xFF"
                                  "2.txt",
                                  "x");
    FileMatch found;
    EXPECT_TRUE(fileInfo(vestrel::pathText(odd.string()), found));
    FileMatch copy;
    copyFileMatch(match, copy);
    EXPECT_EQ(copy.path, match.path);
    EXPECT_EQ(copy.lastWrite, match.lastWrite);
}

} // namespace
} // namespace orvane::watcher
