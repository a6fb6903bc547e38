// The message box, the link, the about box and the connect dialog.

#include "ModalHelper.h"
#include "Screenshot.h"
#include "orvane/app/qt/CAboutDlg.h"
#include "orvane/app/qt/DMUI_CConnectDlg.h"
#include "orvane/app/qt/DMUI_CMessageBox.h"
#include "orvane/app/qt/KVRX_CStaticLink.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace orvane::app {
namespace {

constexpr int kReadError = 32842;  // "Error reading file."
constexpr int kWriteError = 32843; // "Error writing file."

TEST(DMUI_CMessageBoxTest, ButtonsAndKeysAnswerTheirIds) {
    struct Case {
        const char* what;
        std::function<void(DMUI_CMessageBox&)> press;
        int answer;
    };
    const Case cases[] = {
        {"Enter", [](DMUI_CMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); },
         DMUI_CMessageBox::kRightButton},
        {"Esc", [](DMUI_CMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); },
         DMUI_CMessageBox::kCancel},
        {"close box", [](DMUI_CMessageBox& box) { box.close(); }, DMUI_CMessageBox::kCancel},
        {"left button",
         [](DMUI_CMessageBox& box) { QTest::mouseClick(box.leftButton(), Qt::LeftButton); },
         DMUI_CMessageBox::kLeftButton},
        {"right button",
         [](DMUI_CMessageBox& box) { QTest::mouseClick(box.rightButton(), Qt::LeftButton); },
         DMUI_CMessageBox::kRightButton},
    };
    for (const auto& c : cases) {
        DMUI_CMessageBox box;
        EXPECT_TRUE(box.setButtonText(1, kReadError));
        EXPECT_TRUE(box.setButtonText(2, kWriteError));
        testing::whenModalOpens([&](QWidget*) { c.press(box); });
        EXPECT_EQ(box.doModal(), c.answer) << c.what;
        EXPECT_EQ(box.leftButton()->text(), "Error reading file.");
        EXPECT_EQ(box.rightButton()->text(), "Error writing file.");
        EXPECT_TRUE(box.rightButton()->isDefault());
    }
}

TEST(DMUI_CMessageBoxTest, TextsBoldFlagsAndTheLinkLine) {
    DMUI_CMessageBox box;
    EXPECT_TRUE(box.setButtonText(3, kReadError));
    EXPECT_TRUE(box.leftButtonText.isEmpty());
    EXPECT_TRUE(box.rightButtonText.isEmpty());
    box.setMessageText(kReadError, true);
    box.setDetailText(kWriteError, false);
    box.initDialog();
    box.show();
    EXPECT_EQ(box.messageLabel()->text(), "Error reading file.");
    EXPECT_EQ(box.detailLabel()->text(), "Error writing file.");
    EXPECT_TRUE(box.messageLabel()->font().bold());
    EXPECT_FALSE(box.detailLabel()->font().bold());
    EXPECT_FALSE(box.link()->isVisible()) << "no link text hides the link line";
    EXPECT_EQ(box.leftButton()->text(), "") << "an unset caption is empty";
    EXPECT_EQ(box.windowTitle(), "Orvane");

    box.setLinkText(kReadError);
    box.initDialog();
    EXPECT_TRUE(box.link()->isVisible());
    EXPECT_EQ(box.link()->text(), "Error reading file.");
}

TEST(KVRX_CStaticLinkTest, OpensOnlyWebAndMailTargets) {
    struct Case {
        QString text;
        QString target;
        bool openerAnswers;
        QString opened; // empty: the opener is not asked
        bool visited;
    };
    const Case cases[] = {
        {"http://www.example.com/", "", true, "http://www.example.com/", true},
        {"Write to us", "mailto:help@example.com", true, "mailto:help@example.com", true},
        {"https://example.com", "", false, "https://example.com", false},
        {"/usr/bin/xterm", "", true, "", false},
        {"Local", "file:///etc/passwd", true, "", false},
        {"Run", "xterm -e sh", true, "", false},
    };
    for (const auto& c : cases) {
        std::vector<QUrl> opened;
        KVRX_CStaticLink link;
        link.setText(c.text);
        link.target = c.target;
        link.setOpener([&](const QUrl& url) {
            opened.push_back(url);
            return c.openerAnswers;
        });
        link.resize(200, 20);
        link.show();
        QTest::mouseClick(&link, Qt::LeftButton);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opened.empty()) << c.text.toStdString();
        } else {
            ASSERT_EQ(opened.size(), 1u) << c.text.toStdString();
            EXPECT_EQ(opened.front().toString(), c.opened);
        }
        EXPECT_EQ(link.visited, c.visited) << c.text.toStdString();
    }
}

TEST(KVRX_CStaticLinkTest, DrawsAsALinkBlueThenPurple) {
    KVRX_CStaticLink link;
    link.setText("http://www.example.com/");
    link.setOpener([](const QUrl&) { return true; });
    link.resize(200, 20);
    link.show();
    link.grab();
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    link.click();
    link.grab();
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(128, 0, 128));

    KVRX_CStaticLink picture;
    QPixmap square(16, 16);
    square.fill(Qt::red);
    picture.setPixmap(square);
    picture.show();
    picture.grab();
    EXPECT_FALSE(picture.drawsAsLink());
    EXPECT_FALSE(picture.font().underline()) << "a picture keeps its ordinary look";
}

TEST(CAboutDlgTest, TextsAsTheProgramGivesThem) {
    CAboutDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "About Vestrel Orvane");
    EXPECT_EQ(dialog.productLabel()->text(), "Vestrel Orvane");
    EXPECT_EQ(dialog.versionLabel()->text(), "Version 1.01 Build 1035,  9/5/2002");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_FALSE(dialog.noticeLabel()->text().isEmpty());
    testing::saveScreenshot(dialog, "about-box");
}

TEST(DMUI_CConnectDlgTest, AnnouncementEndsItWithOkAndCancelWithCancel) {
    {
        DMUI_CConnectDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), "Connecting...");
        EXPECT_TRUE(dialog.animation()->isPlaying());
        testing::whenModalOpens([&](QWidget*) { dialog.accept(); });
        EXPECT_EQ(dialog.doModal(), DMUI_CConnectDlg::kOk);
    }
    {
        DMUI_CConnectDlg dialog;
        testing::whenModalOpens([&](QWidget*) {
            testing::saveScreenshot(dialog, "connect-dialog");
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.doModal(), DMUI_CConnectDlg::kCancel);
    }
    {
        DMUI_CConnectDlg dialog;
        testing::whenModalOpens([&](QWidget*) { QTest::keyClick(&dialog, Qt::Key_Escape); });
        EXPECT_EQ(dialog.doModal(), DMUI_CConnectDlg::kCancel);
    }
}

} // namespace
} // namespace orvane::app
