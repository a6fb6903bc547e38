#include "FakeDocumentFrame.h"
#include "LegendTestSupport.h"
#include "orvane/app/DMUI_CDocManager.h"
#include "orvane/app/DMUI_COvPersonTemplate.h"
#include "orvane/app/DMUI_COvProjectTemplate.h"
#include "orvane/app/DocumentFile.h"
#include "orvane/app/NounText.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/model/FileInstance.h>
#include <orvane/xml/NounXml.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vestrel/NounUrl.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

using testing::CollectingReporter;
using testing::FakeDocumentFrame;
using testing::makeMessage;
using testing::makePerson;

std::u16string wide(const std::filesystem::path& path) {
    return vestrel::fromNarrow(path.string(), vestrel::kEncodingUtf8);
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeAll(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string vectorText(const std::vector<vestrel::Ref<BaseNoun>>& nouns) {
    NounVector plain;
    for (const auto& noun : nouns) {
        plain.push_back(noun.get());
    }
    std::string text;
    EXPECT_EQ(nounsToXmlText(plain, text), nullptr);
    return text;
}

// The two documents behind the document manager, as the program sets them up.
struct Documents {
    Documents() {
        manager.addTemplate(projectTemplate);
        manager.addTemplate(personTemplate);
    }

    vestrel::ReleasePool pool;
    CollectingReporter reporter;
    vestrel::testing::TempFolder folder;
    FakeDocumentFrame frame;
    DMUI_COvProjectDoc project{frame};
    DMUI_COvPersonDoc person{frame};
    DMUI_COvProjectTemplate projectTemplate{project};
    DMUI_COvPersonTemplate personTemplate{person};
    DMUI_CDocManager manager{[](const std::u16string&) {}};
};

std::u16string lastErrorId(const CollectingReporter& reporter) {
    return reporter.errors.empty() ? u"" : reporter.errors.back()->getId();
}

TEST(ProjectDocumentTest, SavingAMessageStoresAProjectNamedAfterTheFileAndOpeningRestoresIt) {
    Documents d;
    d.frame.active = makeMessage(u"Budget");
    const std::u16string path = DMUI_COvProjectDoc::savePath(wide(d.folder.path() / "plan"));
    EXPECT_EQ(path, wide(d.folder.path() / "plan.ovn"));
    ASSERT_EQ(d.project.save(path), nullptr);

    ASSERT_EQ(d.frame.comboNouns.size(), 1u);
    EXPECT_TRUE(d.frame.comboNouns[0].remember);
    auto* made = static_cast<Project*>(d.frame.comboNouns[0].noun.get());
    ASSERT_TRUE(made->isProject());
    EXPECT_EQ(made->getName(), u"plan.ovn");
    EXPECT_EQ(made->getNounName(), u"Budget");

    std::string written = readAll(d.folder.path() / "plan.ovn");
    std::string expected;
    std::size_t length = 0;
    ASSERT_EQ(writeNounText(*made, expected, length), nullptr);
    EXPECT_EQ(written, expected) << "exactly the measured noun text, nothing around it";

    d.frame.active = makeMessage(u"something else");
    ASSERT_TRUE(d.manager.openDocumentFile(path));
    ASSERT_EQ(d.frame.activations.size(), 1u);
    EXPECT_TRUE(d.frame.activations[0].showInCombo);
    BaseNoun* opened = d.frame.activations[0].noun.get();
    ASSERT_TRUE(opened->isProject());
    EXPECT_EQ(opened->getName(), u"plan.ovn");
    EXPECT_EQ(static_cast<Project*>(opened)->getNounName(), u"Budget");
    EXPECT_TRUE(d.reporter.errors.empty());
}

TEST(ProjectDocumentTest, SavingAProjectWritesItUnchangedAndKeepsAnOvnName) {
    Documents d;
    auto project = vestrel::Ref<BaseNoun>::adopt(new Project());
    project->setName(u"Launch");
    d.frame.active = project;
    const std::u16string path = DMUI_COvProjectDoc::savePath(wide(d.folder.path() / "x.OVN"));
    EXPECT_EQ(path, wide(d.folder.path() / "x.OVN"));
    ASSERT_EQ(d.project.save(path), nullptr);
    EXPECT_TRUE(d.frame.comboNouns.empty());
    std::string expected;
    std::size_t length = 0;
    ASSERT_EQ(writeNounText(*project, expected, length), nullptr);
    EXPECT_EQ(readAll(d.folder.path() / "x.OVN"), expected);
}

// A full disk for the length of a test: writes beyond maxBytes fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t maxBytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = maxBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(ProjectDocumentTest, AFailedSaveLeavesTheOldFileByteForByte) {
    Documents d;
    const auto file = d.folder.path() / "kept.ovn";
    const std::string old = "<noun><type>the old contents</type></noun>";
    writeAll(file, old);
    d.frame.active = makeMessage(u"a subject long enough not to fit");
    auto ann = makePerson(u"Ann");
    d.person.setNouns(NounVector{ann.get()});
    {
        FileSizeLimit diskFull(16);
        EXPECT_NE(d.project.save(wide(file)), nullptr);
        EXPECT_EQ(readAll(file), old);
        EXPECT_NE(d.person.save(wide(file)), nullptr);
        EXPECT_EQ(readAll(file), old);
    }
    ASSERT_EQ(d.reporter.errors.size(), 2u);
    for (const auto& error : d.reporter.errors) {
        EXPECT_EQ(error->getId(), u"Error_32843");
        EXPECT_NE(error->getPreviousError(), nullptr) << "the system's error as cause";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.folder.path()), {}), 1)
        << "no temporary file is left behind";

    EXPECT_NE(d.project.save(wide(d.folder.path() / "no such folder" / "a.ovn")), nullptr);
    EXPECT_EQ(d.project.save(wide(file)), nullptr);
    EXPECT_NE(readAll(file), old);
}

TEST(DocumentRoutingTest, FilesGoByExtensionAndOnlyDocumentsAreRead) {
    struct Case {
        const char* name;
        std::string contents;
        bool activated;
        const char* kind; // of the activated noun
        const char* error;
    };
    vestrel::ReleasePool pool;
    const std::string project = "<noun><type>com.vestrel.orvane.nouns.Project</type></noun>";
    const auto people = vectorText({makePerson(u"Ann")});
    const Case cases[] = {
        {"notes.txt", "plain text", true, "file", nullptr},
        // Only the extension decides: noun text in a foreign file is a file.
        {"disguised.dat", project, true, "file", nullptr},
        {"UPPER.OVN", project, true, "project", nullptr},
        {"ann.PsN", people, true, "person", nullptr},
        {"damaged.ovn", "<noun><type>", false, "", "Error_32842"},
        {"damaged.psn", "<noun-vector><noun>", false, "", "Error_32842"},
        {"zero.psn", "", false, "", "Error_32842"},
        {"huge.ovn", std::string(kMaxDocumentBytes + 1, ' '), false, "", "Error_32842"},
        {"huge.psn", std::string(kMaxDocumentBytes + 1, ' '), false, "", "Error_32842"},
    };
    for (const Case& c : cases) {
        Documents d;
        writeAll(d.folder.path() / c.name, c.contents);
        d.manager.openDocumentFile(wide(d.folder.path() / c.name));
        ASSERT_EQ(d.frame.activations.size(), c.activated ? 1u : 0u) << c.name;
        EXPECT_EQ(lastErrorId(d.reporter), c.error ? vestrel::fromNarrow(c.error, 0) : u"")
            << c.name;
        if (!c.activated) {
            continue;
        }
        BaseNoun* noun = d.frame.activations[0].noun.get();
        const std::string kind = noun->isFileInstance() ? "file"
                                 : noun->isProject()    ? "project"
                                 : noun->isPerson()     ? "person"
                                                        : "other";
        EXPECT_EQ(kind, c.kind) << c.name;
        if (kind == "file" || kind == "project") {
            EXPECT_EQ(noun->getName(), vestrel::fromNarrow(c.name, 0)) << c.name;
        }
    }
}

TEST(DocumentRoutingTest, AForeignFileIsNeverOpened) {
    Documents d;
    // Neither present nor readable: still the active file noun by its name.
    ASSERT_TRUE(d.manager.openDocumentFile(wide(d.folder.path() / "film.mp4")));
    ASSERT_EQ(d.frame.activations.size(), 1u);
    EXPECT_TRUE(d.frame.activations[0].noun->isFileInstance());
    EXPECT_EQ(d.frame.activations[0].noun->getName(), u"film.mp4");
    EXPECT_FALSE(d.manager.openDocumentFile(wide(d.folder.path() / "missing.ovn")));
    EXPECT_EQ(lastErrorId(d.reporter), u"Error_32842");
}

TEST(DocumentRoutingTest, AFileOpenedIsActiveWithItsUrlPathSizeAndDate) {
    struct Case {
        std::string name; // bytes
        std::string contents;
        bool exists;
    };
    const Case cases[] = {
        {"paper.pdf", "%PDF-1.4 twelve", true},
        {"with space 100%.txt", "", true},
        {std::string("caf\xe9.txt"), "latin-1 name", true},
        {"gone.odt", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Documents d;
        const std::filesystem::path file = d.folder.path() / c.name;
        if (c.exists) {
            writeAll(file, c.contents);
            // 2026-03-04 05:06:07 UTC
            const timespec times[2] = {{1772600767, 0}, {1772600767, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        }
        const std::u16string path = vestrel::pathText(file.string());
        d.manager.openDocumentFile(path);
        ASSERT_EQ(d.frame.activations.size(), 1u);
        auto* noun = static_cast<FileInstance*>(d.frame.activations[0].noun.get());
        ASSERT_TRUE(noun->isFileInstance());
        EXPECT_TRUE(d.frame.activations[0].showInCombo);
        EXPECT_EQ(vestrel::parseFileUrl(noun->getURL()), file.string()) << "the exact bytes";
        EXPECT_EQ(noun->getPath(), vestrel::pathDisplayText(path));
        EXPECT_EQ(noun->getName(), vestrel::pathDisplayText(vestrel::pathText(c.name)));
        EXPECT_EQ(noun->hasSize(), c.exists);
        EXPECT_EQ(noun->hasLastModified(), c.exists);
        if (c.exists) {
            EXPECT_EQ(noun->getSize(), static_cast<std::int64_t>(c.contents.size()));
            EXPECT_EQ(noun->getLastModified(), vestrel::DateTime(2026, 3, 4, 5, 6, 7));
        }
    }
}

TEST(PersonDocumentTest, OnlyAFileOfExactlyOneNounChangesTheActiveNoun) {
    vestrel::ReleasePool pool;
    struct Case {
        std::vector<vestrel::Ref<BaseNoun>> nouns;
        bool activated;
    };
    const Case cases[] = {
        {{}, false},
        {{makePerson(u"Ann", u"ann@example.com")}, true},
        {{makePerson(u"Ann"), makePerson(u"Bob")}, false},
    };
    for (const Case& c : cases) {
        Documents d;
        const auto file = d.folder.path() / "people.psn";
        d.person.setNouns([&] {
            NounVector plain;
            for (const auto& noun : c.nouns) {
                plain.push_back(noun.get());
            }
            return plain;
        }());
        ASSERT_EQ(d.person.save(wide(file)), nullptr);
        EXPECT_EQ(readAll(file), vectorText(c.nouns));

        d.person.setNouns({});
        ASSERT_TRUE(d.manager.openDocumentFile(wide(file)));
        EXPECT_EQ(d.person.nouns().size(), c.nouns.size());
        ASSERT_EQ(d.frame.activations.size(), c.activated ? 1u : 0u);
        if (c.activated) {
            EXPECT_TRUE(d.frame.activations[0].showInCombo);
            EXPECT_EQ(static_cast<Person*>(d.frame.activations[0].noun.get())->getEmailAddress(),
                      u"ann@example.com");
        }
    }
}

TEST(PersonDocumentTest, ADamagedFileKeepsTheNounsItHad) {
    Documents d;
    auto ann = makePerson(u"Ann");
    d.person.setNouns(NounVector{ann.get()});
    // The first noun is whole, the second broken off.
    const std::string text = vectorText({makePerson(u"Bob"), makePerson(u"Cy")});
    EXPECT_NE(d.person.loadNouns(text.substr(0, text.size() - 30)), nullptr);
    ASSERT_EQ(d.person.nouns().size(), 1u);
    EXPECT_EQ(d.person.nouns()[0], ann.get());
    EXPECT_EQ(d.reporter.errors.back()->getPreviousError() != nullptr, true)
        << "the reader's error is the cause";
}

TEST(PersonDocumentTest, NamesAndSizeHintFollowTheNouns) {
    Documents d;
    auto a = makeMessage(u"a");
    auto b = makePerson(u"b");
    d.person.setNouns(NounVector{a.get(), b.get()});
    EXPECT_EQ(d.person.getNounNames(), u"a\nb");
    EXPECT_EQ(d.person.getXmlSizeHint(), measureNounXml(*a) + 1 + measureNounXml(*b) + 1);

    d.frame.selection = {b};
    d.person.takeSelection();
    EXPECT_EQ(d.person.getNounNames(), u"b");
    d.person.setNouns({});
    EXPECT_EQ(d.person.getNounNames(), u"");
}

} // namespace
} // namespace orvane::app
