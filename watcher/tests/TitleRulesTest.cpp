#include "orvane/watcher/TitleRules.h"

#include "orvane/watcher/ShellUtilities.h"

#include <gtest/gtest.h>
#include <vestrel/TextEncoding.h>

namespace orvane::watcher {
namespace {

std::string narrow(std::u16string_view text) {
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}

constexpr int kWriter = 100, kCalc = 101, kImpress = 102, kDraw = 103, kSuite = 104;
constexpr int kAbiWord = 105, kGnumeric = 106, kWords = 107, kOnlyOffice = 108;
constexpr int kEvince = 120, kOkular = 121, kAtril = 122, kZathura = 123, kQpdfview = 124;
constexpr int kMuPdf = 125, kXreader = 126;
constexpr int kGedit = 130, kMousepad = 131, kPluma = 132, kKate = 133, kKWrite = 134;
constexpr int kXed = 135, kTextEditor = 136, kGeany = 137, kLeafpad = 138, kFeatherPad = 139;

// Titles as the programs show them; where the program is at hand (every
// one but ONLYOFFICE, Xreader, xed and Leafpad), copied off its window.
TEST(TitleRules, EachProgramsTitleFormsGiveTheFileAndTheFolderShown) {
    const struct {
        const char* what;
        int application;
        std::u16string title;
        std::u16string name;
        std::u16string folder;
    } cases[] = {
        {"Mousepad, path in title", kMousepad, u"/home/me/Documents/Plan de réunion.txt - Mousepad",
         u"Plan de réunion.txt", u"/home/me/Documents"},
        {"Mousepad, modified, path in title", kMousepad,
         u"*/home/me/Documents/Sub folder/Note – b.txt - Mousepad", u"Note – b.txt",
         u"/home/me/Documents/Sub folder"},
        {"Mousepad, name only", kMousepad, u"Plan de réunion.txt - Mousepad",
         u"Plan de réunion.txt", u""},
        {"Mousepad, modified", kMousepad, u"*Plan.txt - Mousepad", u"Plan.txt", u""},
        {"Mousepad without a document", kMousepad, u"Mousepad", u"", u""},
        {"gedit", kGedit, u"Plan de réunion.txt (~/Documents) - gedit", u"Plan de réunion.txt",
         u"~/Documents"},
        {"gedit, modified, folder with spaces", kGedit,
         u"*Note – b.txt (~/Documents/Sub folder) - gedit", u"Note – b.txt",
         u"~/Documents/Sub folder"},
        {"gedit, a file in the home folder", kGedit, u"todo.txt (~) - gedit", u"todo.txt", u"~"},
        {"gedit, outside the home folder", kGedit, u"hosts (/etc) - gedit", u"hosts", u"/etc"},
        {"gedit, a new document", kGedit, u"Untitled Document 1 - gedit", u"Untitled Document 1",
         u""},
        {"Pluma", kPluma, u"Compte rendu été.txt (~/Documents) - Pluma", u"Compte rendu été.txt",
         u"~/Documents"},
        {"Pluma, modified", kPluma, u"*Compte rendu été.txt (~/Documents) - Pluma",
         u"Compte rendu été.txt", u"~/Documents"},
        {"xed", kXed, u"plan.txt (~/Documents) - xed", u"plan.txt", u"~/Documents"},
        {"Text Editor", kTextEditor, u"Compte rendu été.txt (~/Documents) - Text Editor",
         u"Compte rendu été.txt", u"~/Documents"},
        {"Geany", kGeany, u"Compte rendu été.txt - /home/me/Documents - Geany",
         u"Compte rendu été.txt", u"/home/me/Documents"},
        {"Geany, modified", kGeany, u"*Compte rendu été.txt - /home/me/Documents - Geany",
         u"Compte rendu été.txt", u"/home/me/Documents"},
        {"Geany, a second instance", kGeany,
         u"Compte rendu été.txt - /home/me/Documents - Geany (new instance)",
         u"Compte rendu été.txt", u"/home/me/Documents"},
        {"FeatherPad", kFeatherPad, u"/home/me/Documents/Compte rendu été.txt",
         u"Compte rendu été.txt", u"/home/me/Documents"},
        {"FeatherPad, modified", kFeatherPad, u"*/home/me/Documents/Compte rendu été.txt",
         u"Compte rendu été.txt", u"/home/me/Documents"},
        {"Kate", kKate, u"Compte rendu été.txt  — Kate", u"Compte rendu été.txt", u""},
        {"Kate, modified", kKate, u"Compte rendu été.txt * — Kate", u"Compte rendu été.txt", u""},
        {"KWrite", kKWrite, u"Compte rendu été.txt  — KWrite", u"Compte rendu été.txt", u""},
        {"KWrite, modified", kKWrite, u"Compte rendu été.txt * — KWrite", u"Compte rendu été.txt",
         u""},
        {"KWrite, one space, modified in words", kKWrite, u"plan.txt [modified] — KWrite",
         u"plan.txt", u""},
        {"Leafpad", kLeafpad, u"*plan.txt - Leafpad", u"plan.txt", u""},
        {"LibreOffice Writer", kWriter, u"Lettre à Zoé.odt - LibreOffice Writer",
         u"Lettre à Zoé.odt", u""},
        {"LibreOffice Calc", kCalc, u"Budget été.ods - LibreOffice Calc", u"Budget été.ods", u""},
        {"LibreOffice Impress", kImpress, u"Exposé final.odp - LibreOffice Impress",
         u"Exposé final.odp", u""},
        {"LibreOffice Draw", kDraw, u"Plan à main.odg - LibreOffice Draw", u"Plan à main.odg", u""},
        {"LibreOffice's own window", kSuite, u"Budget.odt - LibreOffice Writer", u"Budget.odt",
         u""},
        {"AbiWord", kAbiWord, u"Lettre à Zoé.rtf", u"Lettre à Zoé.rtf", u""},
        {"AbiWord, modified", kAbiWord, u"*Lettre à Zoé.rtf", u"Lettre à Zoé.rtf", u""},
        {"AbiWord, named after itself", kAbiWord, u"Lettre.abw - AbiWord", u"Lettre.abw", u""},
        {"Gnumeric", kGnumeric, u"Budget été.csv - Gnumeric", u"Budget été.csv", u""},
        {"Calligra Words", kWords, u"Lettre à Zoé.odt  — Calligra Words", u"Lettre à Zoé.odt", u""},
        {"Calligra Words, modified", kWords, u"Lettre à Zoé.odt * — Calligra Words",
         u"Lettre à Zoé.odt", u""},
        {"Calligra Words, one space", kWords, u"Plan.odt — Calligra Words", u"Plan.odt", u""},
        {"ONLYOFFICE", kOnlyOffice, u"Plan.docx - ONLYOFFICE", u"Plan.docx", u""},
        {"MuPDF", kMuPdf, u"Rapport café.pdf - 1/2 (100 dpi)", u"Rapport café.pdf", u""},
        {"MuPDF, a name with a dash", kMuPdf, u"Q3 - final.pdf - 12/30 (96 dpi)", u"Q3 - final.pdf",
         u""},
        {"Evince, a document with a title", kEvince, u"Rapport café.pdf — Quarterly figures",
         u"Rapport café.pdf", u""},
        {"Evince, a document without one", kEvince, u"Sans titre.pdf", u"Sans titre.pdf", u""},
        {"Atril, a document with a title", kAtril, u"Rapport café.pdf — Quarterly figures",
         u"Rapport café.pdf", u""},
        {"Atril, a document without one", kAtril, u"Sans titre été.pdf", u"Sans titre été.pdf",
         u""},
        {"Xreader", kXreader, u"report.pdf — Annual report", u"report.pdf", u""},
        {"Okular", kOkular, u"Sans titre été.pdf  — Okular", u"Sans titre été.pdf", u""},
        {"Okular, one space", kOkular, u"report.pdf — Okular", u"report.pdf", u""},
        {"Zathura", kZathura, u"/home/me/Documents/Rapport café.pdf", u"Rapport café.pdf",
         u"/home/me/Documents"},
        {"qpdfview, a document without a title", kQpdfview, u"Sans titre été - qpdfview",
         u"Sans titre été.pdf", u""},
        {"qpdfview, a name with dots", kQpdfview, u"v1.2 notes - qpdfview", u"v1.2 notes.pdf", u""},
        {"separators in the file name", kMousepad, u"Minutes - May - draft.txt - Mousepad",
         u"Minutes - May - draft.txt", u""},
        {"parentheses in the file name", kGedit, u"Plan (old) (~/Documents) - gedit", u"Plan (old)",
         u"~/Documents"},
        {"a folder in parentheses", kGedit, u"a.txt (~/Docs (2024)) - gedit", u"a.txt",
         u"~/Docs (2024)"},
        {"no separator", kWriter, u"LibreOffice", u"", u""},
        {"another program's title", kGedit, u"Plan.txt - Mousepad", u"", u""},
        {"a relative path is no folder", kMousepad, u"Documents/Plan.txt - Mousepad", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TitleRules::hasForms(c.application));
        const auto shown = TitleRules::read(c.title, c.application);
        EXPECT_EQ(narrow(shown.name), narrow(c.name));
        EXPECT_EQ(narrow(shown.folder), narrow(c.folder));
        EXPECT_EQ(narrow(documentNameFromTitle(c.title, c.application)), narrow(c.name));
    }
}

// A title whose separators stand in the file name or in the document's own
// title reads more than one way; every reading is offered, the file name
// taken longest first.
TEST(TitleRules, AmbiguousTitlesOfferEveryReading) {
    const auto readings = TitleRules::readings(u"a — b — c", kEvince);
    std::vector<std::string> names;
    for (const auto& reading : readings) {
        names.push_back(narrow(reading.name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a — b", "a", "a — b — c"}));
}

// The applications of the original table keep their own reading.
TEST(TitleRules, OtherApplicationsHaveNoFormsHere) {
    EXPECT_FALSE(TitleRules::hasForms(8));
    EXPECT_FALSE(TitleRules::hasForms(-1));
    EXPECT_EQ(documentNameFromTitle(u"plan.doc - Word", 8), u"plan.doc");
}

} // namespace
} // namespace orvane::watcher
