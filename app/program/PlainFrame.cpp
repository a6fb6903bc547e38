#include "PlainFrame.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <orvane/app/qt/CAboutDlg.h>
#include <orvane/app/qt/DMUI_CSplashScreen.h>

namespace orvane::app {

PlainFrame::PlainFrame(CActiveWindowApp& app) {
    window_.setWindowTitle(QStringLiteral("Orvane"));
    window_.resize(480, 320);
    QMenu* help = window_.menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* contents = help->addAction(QStringLiteral("Orvane &Help"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    QObject::connect(contents, &QAction::triggered, &window_, [&app] { app.onHelp(); });
    QAction* about = help->addAction(QStringLiteral("&About Orvane..."));
    QObject::connect(about, &QAction::triggered, &window_, [this] {
        CAboutDlg dialog(&window_);
        dialog.exec();
    });
    DMUI_CSplashScreen::showSplashScreen(&window_);
}

} // namespace orvane::app
