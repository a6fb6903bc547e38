#include "orvane/app/qt/DMUI_CErrorDlg.h"

#include "ModalHelper.h"
#include "Screenshot.h"
#include "orvane/app/DMUI_CError.h"
#include "orvane/app/ProgramStrings.h"
#include "orvane/app/qt/DMUI_CErrorDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <orvane/app/ErrorDialogText.h>
#include <orvane/platform/shell/OpenFailure.h>
#include <vestrel/LocalizedError.h>
#include <vestrel/ReleasePool.h>

namespace orvane::app {
namespace {

ErrorDialogText text(vestrel::Severity severity, std::u16string details = u"inner; outer") {
    vestrel::ReleasePool pool;
    auto* error = new DMUI_CError(32828);
    error->setSeverity(severity);
    auto result = errorDialogText(*error);
    result.details = std::move(details);
    return result;
}

TEST(DMUI_CErrorDlgTest, CaptionAndTitleBySeverity) {
    const std::pair<vestrel::Severity, QString> cases[] = {
        {0, "Error"}, {1, "Information"}, {2, "Warning"}, {3, "Error"}, {4, "Fatal error"},
    };
    for (const auto& [severity, word] : cases) {
        DMUI_CErrorDlg dialog;
        dialog.prepare(text(severity));
        EXPECT_EQ(dialog.windowTitle(), word + " in Orvane");
        EXPECT_EQ(dialog.severityLabel()->text(), word + ":");
        EXPECT_FALSE(dialog.windowIcon().isNull());
    }
}

TEST(DMUI_CErrorDlgTest, OpensCollapsedAndTheDetailsButtonToggles) {
    DMUI_CErrorDlg dialog;
    dialog.prepare(text(3));
    dialog.show();
    EXPECT_FALSE(dialog.isExpanded());
    EXPECT_EQ(dialog.height(), dialog.collapsedHeight());
    EXPECT_FALSE(dialog.detailsEdit()->isVisible());
    EXPECT_EQ(dialog.detailsButton()->text(), "&Details >>");
    EXPECT_TRUE(dialog.closeButton()->isDefault());

    QTest::mouseClick(dialog.detailsButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isExpanded());
    EXPECT_EQ(dialog.height(), dialog.expandedHeight());
    EXPECT_GT(dialog.expandedHeight(), dialog.collapsedHeight());
    EXPECT_TRUE(dialog.detailsEdit()->isVisible());
    EXPECT_EQ(dialog.detailsButton()->text(), "<< &Details");
    testing::saveScreenshot(dialog, "error-dialog-expanded");

    QTest::mouseClick(dialog.detailsButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.height(), dialog.collapsedHeight());
    EXPECT_EQ(dialog.detailsButton()->text(), "&Details >>");
}

TEST(DMUI_CErrorDlgTest, ShowsTheCauseChainAndEveryTextAsPlainText) {
    vestrel::ReleasePool pool;
    auto* innermost = new vestrel::BaseError(u"p", u"disk");
    innermost->setDefaultText(u"<b>Disk</b> is full.");
    auto* cause = new DMUI_CError(32843, innermost);
    auto* error = new DMUI_CError(32842, cause);
    DMUI_CErrorDlg dialog;
    dialog.prepare(errorDialogText(*error));
    EXPECT_EQ(dialog.messageEdit()->toPlainText(), "Error reading file.");
    EXPECT_EQ(dialog.solutionEdit()->toPlainText(), "<b>Disk</b> is full.");
    EXPECT_EQ(dialog.detailsEdit()->toPlainText(),
              "Error reading file.; Error writing file.; <b>Disk</b> is full.");
    EXPECT_EQ(dialog.severityLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog.detailsButton()->isEnabled());
}

TEST(DMUI_CErrorDlgTest, LongTextsAreShownWholeAndPushTheButtonsDown) {
    struct Case {
        const char* name;
        std::u16string message;
        std::u16string solution;
    };
    const Case cases[] = {
        {"short texts", u"Error reading file.", u"Free some space."},
        {"the typed-name solution", u"Orvane has gathered nothing named \"Eve Adams\".",
         loadString(32866)},
        {"a long message and solution",
         std::u16string(40, u'w') + u" " + loadString(32866) + u" " + loadString(32866),
         loadString(32866) + u" " + loadString(32866)},
    };
    for (const auto& c : cases) {
        ErrorDialogText text;
        text.message = c.message;
        text.solution = c.solution;
        text.details = u"details";
        DMUI_CErrorDlg dialog;
        dialog.prepare(text);
        dialog.show();
        QApplication::processEvents();
        for (QPlainTextEdit* box : {dialog.messageEdit(), dialog.solutionEdit()}) {
            EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << c.name;
        }
        EXPECT_LE(dialog.messageEdit()->geometry().bottom(),
                  dialog.solutionEdit()->geometry().top())
            << c.name;
        EXPECT_LT(dialog.solutionEdit()->geometry().bottom(),
                  dialog.closeButton()->geometry().top())
            << c.name;
        EXPECT_LT(dialog.closeButton()->geometry().bottom(), dialog.height()) << c.name;
        QTest::mouseClick(dialog.detailsButton(), Qt::LeftButton);
        EXPECT_LT(dialog.detailsButton()->geometry().bottom(),
                  dialog.detailsEdit()->geometry().top())
            << c.name;
        EXPECT_LE(dialog.detailsEdit()->geometry().bottom(), dialog.height()) << c.name;
    }
    DMUI_CErrorDlg dialog;
    ErrorDialogText typed;
    typed.caption = u"Error";
    typed.message = cases[1].message;
    typed.solution = cases[1].solution;
    dialog.prepare(typed);
    dialog.show();
    testing::saveScreenshot(dialog, "error-dialog-whole-solution");
}

// What the user reads when the desktop's program for a file or for new
// mail is not installed: what failed first, and then which program and how
// to mend it, with the chain of causes under Details.
TEST(DMUI_CErrorDlgTest, AnItemThatDoesNotOpenNamesTheProgramThatIsMissing) {
    vestrel::ReleasePool pool;
    platform::shell::OpenFailure failure;
    failure.cause = platform::shell::OpenFailure::Cause::programMissing;
    failure.program = {"ghost-editor.desktop", true, "Ghost Editor", "/usr/bin/ghost-editor",
                       false};
    struct Case {
        const char* picture;
        const char* type;
        int headline;
        std::u16string message;
    };
    const Case cases[] = {
        {"error-file-program-missing", "text/plain", 32868, u"Orvane could not open \"notes.md\"."},
        {"error-person-program-missing", platform::shell::kMailtoType, 57724,
         u"Orvane could not open the data associated with the specified person."},
    };
    for (const Case& c : cases) {
        failure.type = c.type;
        vestrel::BaseError* cause = platform::shell::openFailureError(failure);
        auto* opening = new vestrel::LocalizedError(u"com.vestrel.orvane", u"errOpenNoun");
        opening->setDefaultText(u"Failed to open specified noun.");
        opening->setPreviousError(cause);
        auto* shown = new DMUI_CError(c.headline, opening);
        shown->addParameter(u"file", u"notes.md");
        DMUI_CErrorDlg dialog;
        dialog.prepare(errorDialogText(*shown));
        dialog.show();
        EXPECT_EQ(dialog.messageEdit()->toPlainText().toStdU16String(), c.message);
        const QString solution = dialog.solutionEdit()->toPlainText();
        EXPECT_TRUE(solution.startsWith("Ghost Editor is not installed")) << solution.toStdString();
        EXPECT_TRUE(solution.contains("/usr/bin/ghost-editor")) << solution.toStdString();
        EXPECT_TRUE(solution.contains("xdg-mime default")) << solution.toStdString();
        QTest::mouseClick(dialog.detailsButton(), Qt::LeftButton);
        testing::saveScreenshot(dialog, c.picture);
    }
}

TEST(DMUI_CErrorDlgTest, EmptyDetailsLeaveTheButtonDisabled) {
    DMUI_CErrorDlg dialog;
    dialog.prepare(text(3, u""));
    EXPECT_FALSE(dialog.detailsButton()->isEnabled());
}

TEST(DMUI_CErrorDlgTest, TheDisplayShowsTheDialogModallyUntilClosed) {
    vestrel::ReleasePool pool;
    QString title;
    testing::whenModalOpens([&](QWidget* modal) {
        title = modal->windowTitle();
        testing::saveScreenshot(*modal, "error-dialog");
        QTest::keyClick(modal, Qt::Key_Return);
    });
    DMUI_CErrorDisplay display([] { return nullptr; });
    display.showError(new DMUI_CError(32828));
    EXPECT_EQ(title, "Error in Orvane");
}

} // namespace
} // namespace orvane::app
