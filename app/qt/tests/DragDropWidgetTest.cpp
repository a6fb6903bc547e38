#include "FakeDocumentFrame.h"
#include "LegendTestSupport.h"
#include "Screenshot.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/DMUI_COleDataSource.h"
#include "orvane/app/DMUI_COvPersonDoc.h"
#include "orvane/app/FileChildWndModel.h"
#include "orvane/app/MessageChildWndModel.h"
#include "orvane/app/PeopleChildWndModel.h"
#include "orvane/app/PeopleLegendCtrlModel.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/NounDragSource.h"
#include "orvane/app/qt/NounDropTarget.h"
#include "orvane/app/qt/NounMimeData.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <orvane/xml/NounXml.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

using testing::makeMessage;
using testing::makePerson;

// What one drag carried, and how the combo answered it.
struct DragSeen {
    QStringList formats;
    QByteArray nouns;
    QString text;
    QList<QUrl> urls;
    Qt::DropAction entered = Qt::IgnoreAction;
    bool overAccepted = false;
    Qt::DropAction over = Qt::IgnoreAction;
    bool dropped = false;
};

// Hands a drag's data to a widget as the windowing system would.
struct DragEvents {
    static Qt::DropAction enter(QWidget* target, const QMimeData* data,
                                Qt::KeyboardModifiers modifiers = {}) {
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              modifiers);
        QApplication::sendEvent(target, &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    static bool over(QWidget* target, const QMimeData* data, Qt::DropAction* action = nullptr) {
        QDragMoveEvent event(QPoint(6, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                             {});
        QApplication::sendEvent(target, &event);
        if (action != nullptr) {
            *action = event.dropAction();
        }
        return event.isAccepted();
    }
    static bool drop(QWidget* target, const QMimeData* data) {
        QDropEvent event(QPointF(6, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
};

class DragDropWidgetTest : public ::testing::Test {
protected:
    DragDropWidgetTest() {
        DMUI_CIconCache::shared().setIconSource(&images);
        auto* layout = new QVBoxLayout(&window);
        combo = new QComboBox(&window);
        combo->setEditable(true);
        layout->addWidget(combo);
        dropTarget = new NounDropTarget(document, combo);
        window.resize(500, 400);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        source.setFileParent(files.path());
        // The drag loop of the windowing system: here the data goes straight
        // to the combo, so the whole way is seen without a display.
        source.setDragRunner([this](QDrag& drag) {
            DragSeen seen;
            const QMimeData* data = drag.mimeData();
            seen.formats = data->formats();
            seen.nouns = data->data(QString::fromLatin1(kNounMimeType));
            seen.text = data->text();
            seen.urls = data->urls();
            // The pointer is over the combo's text field.
            QWidget* target = combo->lineEdit();
            seen.entered = DragEvents::enter(target, data, modifiers);
            seen.overAccepted = DragEvents::over(target, data, &seen.over);
            seen.dropped = seen.overAccepted && DragEvents::drop(target, data);
            if (duringDrag) {
                duringDrag();
            }
            drags.push_back(seen);
            return seen.dropped ? Qt::MoveAction : Qt::IgnoreAction;
        });
    }
    ~DragDropWidgetTest() override { DMUI_CIconCache::shared().setIconSource(nullptr); }

    // A pane of the given kind in the window, its list's drags run by source.
    template <class Pane>
    std::unique_ptr<DMUI_CLegendChildWnd> pane(LegendNounList& list,
                                               const std::vector<vestrel::Ref<BaseNoun>>& nouns) {
        testing::fill(list, nouns, 0.5f);
        auto widget = std::make_unique<DMUI_CLegendChildWnd>(std::make_unique<Pane>(&legendFrame),
                                                             std::nullopt, images, &window);
        window.layout()->addWidget(widget.get());
        widget->show();
        EXPECT_EQ(widget->pane().displayLegendData(), nullptr);
        DMUI_CLegendListCtrl* listWidget = widget->listWidget();
        listWidget->setDragHandler(source.handlerFor(listWidget));
        return widget;
    }
    // Selects every row and drags the selection 20 pixels sideways.
    void dragAll(DMUI_CLegendChildWnd& widget) {
        widget.pane().list()->selectAll();
        QWidget* rows = widget.listWidget()->viewport();
        const QPoint start(60, widget.pane().list()->rowRect(0).top + 8);
        QTest::mousePress(rows, Qt::LeftButton, {}, start);
        QTest::mouseMove(rows, start + QPoint(20, 0));
        QTest::mouseRelease(rows, Qt::LeftButton, {}, start + QPoint(20, 0));
    }

    vestrel::ReleasePool pool;
    testing::CollectingReporter reporter;
    vestrel::testing::TempFolder files;
    ListImages images;
    testing::FakeFrame legendFrame;
    testing::FakeDocumentFrame frame;
    DMUI_COvPersonDoc document{frame};
    QWidget window;
    QComboBox* combo = nullptr;
    NounDragSource source{document, &window};
    NounDropTarget* dropTarget = nullptr;
    int beeps = 0;
    Qt::KeyboardModifiers modifiers;
    std::function<void()> duringDrag;
    std::vector<DragSeen> drags;
};

TEST_F(DragDropWidgetTest, TwoMessagesCarryNounsAndNamesAndAreRefusedByTheCombo) {
    auto widget = pane<MessageChildWndModel>(legendFrame.first.lists[kMessageLegend],
                                             {makeMessage(u"a", u"x", {2020, 1, 2, 0, 0, 0}),
                                              makeMessage(u"b", u"x", {2020, 1, 1, 0, 0, 0})});
    dragAll(*widget);
    ASSERT_EQ(drags.size(), 1u);
    const DragSeen& seen = drags[0];
    EXPECT_TRUE(seen.formats.contains(QString::fromLatin1(kNounMimeType)));
    EXPECT_TRUE(seen.formats.contains(QStringLiteral("text/plain")));
    EXPECT_FALSE(seen.formats.contains(QStringLiteral("text/uri-list")));
    EXPECT_EQ(seen.text, QStringLiteral("a\nb"));
    NounVector read;
    ASSERT_EQ(xmlTextToNouns(seen.nouns.toStdString(), read), nullptr);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->getName(), u"a");
    EXPECT_EQ(read[1]->getName(), u"b");
    BaseNoun::releaseAll(read);

    EXPECT_EQ(seen.entered, Qt::MoveAction);
    EXPECT_FALSE(seen.overAccepted) << "two nouns show the no-drop cursor";
    EXPECT_TRUE(frame.activations.empty());
    EXPECT_EQ(widget->pane().list()->selectedCount(), 2) << "the selection stays";
}

TEST_F(DragDropWidgetTest, OneMessageDroppedOnTheComboBecomesActiveAndCtrlCopiesAtFirst) {
    auto widget = pane<MessageChildWndModel>(legendFrame.first.lists[kMessageLegend],
                                             {makeMessage(u"Budget", u"ann")});
    modifiers = Qt::ControlModifier;
    dragAll(*widget);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].entered, Qt::CopyAction);
    EXPECT_TRUE(drags[0].overAccepted);
    EXPECT_EQ(drags[0].over, Qt::MoveAction);
    EXPECT_TRUE(drags[0].dropped);
    ASSERT_EQ(frame.activations.size(), 1u);
    EXPECT_EQ(frame.activations[0].noun->getName(), u"Budget");
    EXPECT_TRUE(frame.activations[0].showInCombo);
    EXPECT_EQ(combo->currentText(), QString()) << "the combo's own text drop did not run";
}

TEST_F(DragDropWidgetTest, APersonBecomesAFileWithACleanedNameWrittenOnRequest) {
    auto widget = pane<PeopleChildWndModel>(legendFrame.first.lists[kPeopleLegend],
                                            {makePerson(u"a/b:c", u"abc@example.com")});
    duringDrag = [this] {
        EXPECT_NE(source.fileFolder(), nullptr) << "the request wrote the files";
    };
    dragAll(*widget);
    ASSERT_EQ(drags.size(), 1u);
    ASSERT_EQ(drags[0].urls.size(), 1);
    const QString path = drags[0].urls[0].toLocalFile();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/abc.psn"))) << path.toStdString();
    EXPECT_TRUE(path.startsWith(QString::fromStdString(files.path().string())));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    NounVector read;
    ASSERT_EQ(xmlTextToNouns(file.readAll().toStdString(), read), nullptr);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0]->isPerson());
    EXPECT_EQ(read[0]->getName(), u"a/b:c");
    BaseNoun::releaseAll(read);

    // The files stay for the receiver until the next drag.
    const auto folder = source.fileFolder()->path();
    EXPECT_TRUE(std::filesystem::exists(folder));
    dragAll(*widget);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(DragDropWidgetTest, ForeignDataOnTheComboBeepsAndListsTakeNoNouns) {
    dropTarget->setBeep([this] { ++beeps; });
    QMimeData foreign;
    foreign.setText(QStringLiteral("some text"));
    EXPECT_EQ(DragEvents::enter(combo, &foreign), Qt::MoveAction);
    EXPECT_FALSE(DragEvents::over(combo, &foreign));
    EXPECT_FALSE(DragEvents::drop(combo, &foreign));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(combo->currentText(), QString());

    auto widget = pane<FileChildWndModel>(legendFrame.first.lists[kFileLegend], {});
    dropTarget->addList(widget->listWidget());
    auto one = makeMessage(u"m");
    NounMimeData mime(std::make_shared<DMUI_COleDataSource>(NounVector{one.get()}, true, document),
                      nullptr);
    EXPECT_EQ(DragEvents::enter(widget->listWidget(), &mime), Qt::IgnoreAction)
        << "over a list the no-drop cursor shows";
    EXPECT_FALSE(DragEvents::over(widget->listWidget(), &mime));
    EXPECT_FALSE(DragEvents::drop(widget->listWidget(), &mime));
    EXPECT_TRUE(frame.activations.empty());
    EXPECT_EQ(beeps, 1);
}

// Files from another program go to the file drop over the combo and the
// lists alike, as a copy: taken as a move, their source would delete them.
TEST_F(DragDropWidgetTest, FilesGoToTheFileDropAsACopy) {
    std::vector<QStringList> opened;
    dropTarget->setFileDrop([&](const QStringList& files) { opened.push_back(files); });
    auto widget = pane<FileChildWndModel>(legendFrame.first.lists[kFileLegend], {});
    dropTarget->addList(widget->listWidget());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/ann/plans.ovn")),
                   QUrl(QStringLiteral("https://example.org/x.ovn"))});
    for (QWidget* target :
         {static_cast<QWidget*>(combo->lineEdit()), static_cast<QWidget*>(widget->listWidget())}) {
        opened.clear();
        Qt::DropAction action = Qt::IgnoreAction;
        EXPECT_EQ(DragEvents::enter(target, &files), Qt::CopyAction);
        EXPECT_TRUE(DragEvents::over(target, &files, &action));
        EXPECT_EQ(action, Qt::CopyAction);
        EXPECT_TRUE(DragEvents::drop(target, &files));
        EXPECT_EQ(opened, std::vector<QStringList>{{QStringLiteral("/home/ann/plans.ovn")}});
        EXPECT_EQ(combo->currentText(), QString()) << "the line edit took the drop";

        opened.clear();
        QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(target, &moveOnly);
        EXPECT_FALSE(moveOnly.isAccepted()) << "offered only as a move";
    }
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/x.ovn"))});
    EXPECT_EQ(DragEvents::enter(widget->listWidget(), &remote), Qt::IgnoreAction);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DragDropWidgetTest, ThePictureFollowsInsideTheFrameOnlyAfterTenPixelsSideways) {
    auto widget = pane<PeopleChildWndModel>(legendFrame.first.lists[kPeopleLegend],
                                            {makePerson(u"ann"), makePerson(u"bob")});
    const QPoint start = window.frameGeometry().center();
    QCursor::setPos(start);
    std::vector<bool> shown;
    std::vector<QPoint> places;
    duringDrag = [&] {
        for (const QPoint step : {QPoint(5, 40), QPoint(12, 0), QPoint(30, 10), QPoint(900, 0)}) {
            source.followPointer(start + step);
            shown.push_back(source.pictureWindow().isVisible());
            places.push_back(source.pictureWindow().pos());
        }
        testing::saveScreenshot(const_cast<QLabel&>(source.pictureWindow()),
                                QStringLiteral("drag-picture"));
    };
    dragAll(*widget);
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(places[2] - places[1], QPoint(18, 10)) << "the picture follows the pointer";
    EXPECT_TRUE(source.dropSource().moved());
    EXPECT_FALSE(source.pictureWindow().isVisible()) << "hidden once the drag ended";
}

} // namespace
} // namespace orvane::app
