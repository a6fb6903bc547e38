#include "orvane/app/qt/CActiveWindowApp.h"

#include "AppFakes.h"
#include "ModalHelper.h"
#include "orvane/app/DMUI_CErrorReporter.h"
#include "orvane/app/HandOver.h"
#include "orvane/app/qt/DesktopOpener.h"

#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <orvane/app/ErrorDisplay.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

struct RecordingDisplay : ErrorDisplay {
    void showError(vestrel::BaseError* error) override {
        shown.push_back(error->getId());
        std::u16string solution;
        messages.push_back(error->getMessage(solution));
        solutions.push_back(solution);
    }
    std::vector<std::u16string> shown;
    std::vector<std::u16string> messages;
    std::vector<std::u16string> solutions;
};

using testing::FrameWindow;
using testing::RecordingTemplate;

// A started application with its own runtime folder (lock, message layer)
// and a window standing in for the frame.
class CActiveWindowAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        CActiveWindowApp::Options options;
        options.createFrame = [](CActiveWindowApp&) { return std::make_unique<FrameWindow>(); };
        options.addDocumentTemplates = [this](DMUI_CDocManager& manager) {
            manager.addTemplate(project);
            manager.addTemplate(person);
        };
        options.opener = [this](const QUrl& url) {
            opened.push_back(url);
            return openerAnswers;
        };
        options.errorDisplay = &display;
        options.programFolder = programFolder.path();
        app = std::make_unique<CActiveWindowApp>(std::move(options));
        ASSERT_TRUE(app->initInstance({}));
    }

    winmsg::Message handOver(const std::vector<std::byte>& block, long long length) {
        winmsg::Message message;
        message.message = kOpenFromOtherInstanceMessage;
        message.lParam = length;
        message.data = block;
        return message;
    }

    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    vestrel::testing::TempFolder programFolder;
    vestrel::testing::TempFolder documents;
    RecordingDisplay display;
    RecordingTemplate project{u"ovn"};
    RecordingTemplate person{u"psn"};
    std::vector<QUrl> opened;
    bool openerAnswers = true;
    std::unique_ptr<CActiveWindowApp> app;
};

TEST_F(CActiveWindowAppTest, StartsWithTheFrameAndEmptyDocuments) {
    EXPECT_EQ(CActiveWindowApp::instance(), app.get());
    ASSERT_NE(app->mainFrame(), nullptr);
    EXPECT_TRUE(app->mainFrame()->window()->isVisible());
    EXPECT_FALSE(app->mainFrame()->window()->windowIcon().isNull());
    EXPECT_NE(app->frameWindowHandle(), 0u);
    EXPECT_EQ(winmsg::findWindow("OrvaneOneAndOnly"), app->frameWindowHandle());
    EXPECT_EQ(project.renewed, 1);
    EXPECT_EQ(person.renewed, 1);
    EXPECT_NE(app->releasePool(), nullptr);
    EXPECT_EQ(app->exitInstance(), 1);
    EXPECT_EQ(vestrel::getErrorReporter(), nullptr);
}

TEST_F(CActiveWindowAppTest, HandOverOpensOnlyRegularFiles) {
    const auto file = documents.write("plan.ovn", "<noun/>");
    const std::u16string filePath = QString::fromStdString(file.string()).toStdU16String();
    const auto folderBlock =
        encodeHandOver(QString::fromStdString(documents.path().string()).toStdU16String());
    const auto missingBlock = encodeHandOver(filePath + u".gone");
    const auto fileBlock = encodeHandOver(filePath);
    auto unterminated = fileBlock;
    unterminated.resize(unterminated.size() - 2);

    app->onOpenFromOtherInstance(handOver(unterminated, unterminated.size()));
    app->onOpenFromOtherInstance(handOver(fileBlock, fileBlock.size() - 2));
    EXPECT_TRUE(display.shown.empty()) << "a block without its NUL is dropped silently";
    app->onOpenFromOtherInstance(handOver(folderBlock, folderBlock.size()));
    app->onOpenFromOtherInstance(handOver(missingBlock, missingBlock.size()));
    EXPECT_EQ(display.shown, (std::vector<std::u16string>(2, u"Error_57722")));
    EXPECT_TRUE(project.opened.empty());

    app->onOpenFromOtherInstance(handOver(fileBlock, fileBlock.size()));
    EXPECT_EQ(project.opened, std::vector<std::u16string>{filePath});
    EXPECT_EQ(project.renewed, 2) << "both documents are renewed first";
    EXPECT_EQ(person.renewed, 2);
}

TEST_F(CActiveWindowAppTest, HelpOpensTheProgramFoldersHelpPages) {
    app->onHelp();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(display.shown, std::vector<std::u16string>{u"Error_57722"}) << "missing file";
    // The user is told which file is missing and what brings it back.
    const std::string pages = (programFolder.path() / "help" / "index.html").string();
    EXPECT_NE(display.messages.back().find(QString::fromStdString(pages).toStdU16String()),
              std::u16string::npos);
    EXPECT_FALSE(display.solutions.back().empty());

    std::filesystem::create_directory(programFolder.path() / "help");
    const auto help = programFolder.write("help/index.html", "<html></html>");
    app->onHelp();
    app->winHelp(42, CActiveWindowApp::kHelpContext);
    app->winHelp(0, 3);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(help.string())));

    openerAnswers = false;
    app->onHelp();
    EXPECT_EQ(display.shown.back(), u"Error_32842") << "a failed open is reported too";
}

// The program's own opener hands a file to the desktop's xdg-open as one
// argument, by its path; without xdg-open it answers false.
TEST(DesktopOpenerTest, TheDesktopsOpenerGetsTheFileAsOneArgument) {
    vestrel::testing::TempFolder bin;
    const auto said = bin.path() / "said";
    const auto opener = bin.write("xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" > " +
                                                  said.string() + ".tmp && /bin/mv " +
                                                  said.string() + ".tmp " + said.string() + "\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    {
        const vestrel::testing::ScopedVariable path("PATH", bin.path().c_str());
        EXPECT_TRUE(defaultDesktopOpener()(
            QUrl::fromLocalFile(QStringLiteral("/tmp/help pages/index.html"))));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(said); }, 20000));
    std::ifstream in(said);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "/tmp/help pages/index.html|1");

    vestrel::testing::TempFolder empty;
    const vestrel::testing::ScopedVariable path("PATH", empty.path().c_str());
    EXPECT_FALSE(defaultDesktopOpener()(QUrl::fromLocalFile(QStringLiteral("/tmp/x.html"))));
}

TEST_F(CActiveWindowAppTest, OnlyTheRegistryUpdateOkBoxIsSuppressed) {
    EXPECT_EQ(app->doMessageBox("x", 0, 61834), 1);
    bool shown = false;
    testing::whenModalOpens([&](QWidget* box) {
        shown = true;
        box->close();
    });
    app->doMessageBox("x", 1, 61834);
    EXPECT_TRUE(shown) << "the same prompt with another type is shown";
}

TEST(CActiveWindowAppArgumentsTest, TheFirstNonOptionIsTheDocument) {
    EXPECT_EQ(CActiveWindowApp::documentArgument({}), std::nullopt);
    EXPECT_EQ(CActiveWindowApp::documentArgument({"-x", "a.ovn", "b.psn"}), "a.ovn");
}

} // namespace
} // namespace orvane::app
