#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"

#include "orvane/app/FrameGeometry.h"
#include "orvane/app/ProgramStrings.h"
#include "orvane/app/qt/DMUI_C32BitTgaBitmap.h"
#include "orvane/app/qt/DMUI_CMessageBox.h"
#include "orvane/app/qt/ProgramIcon.h"
#include "orvane/app/qt/QtGeometry.h"
#include "orvane/wizard/EvolutionMailClient.h"
#include "orvane/wizard/qt/TWIZ_CPPageDone.h"
#include "orvane/wizard/qt/TWIZ_CPPageFolders.h"
#include "orvane/wizard/qt/TWIZ_CPPageIntro.h"
#include "orvane/wizard/qt/TWIZ_CPPageProfile.h"
#include "orvane/wizard/qt/TWIZ_CPPageStartTroll.h"
#include "orvane/wizard/qt/TWIZ_CPPageTrollProgress.h"
#include "orvane/wizard/qt/WizardPictures.h"
#include "vestrel/BaseError.h"
#include "vestrel/ReleasePool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <utility>

namespace orvane::wizard {
namespace {

constexpr int kBannerResource = 157;
constexpr std::chrono::milliseconds kStopPause(1000);
constexpr int kCaption = 57693;
constexpr int kExitQuestion = 57701;
constexpr int kSetupWizard = 57717;
constexpr int kCancelButton = 57707;
constexpr int kLaunchClient = 57708;
constexpr int kClientNeeded = 57706;
constexpr int kCancelAborts = 57716;
constexpr int kOldClientNeeded = 57725;
constexpr int kOldStartClient = 57726;
constexpr int kOldOk = 57727;

QString text(int id) {
    return QString::fromStdU16String(app::loadString(id));
}

// The banner composed over the button face, as both pictures of the wizard.
QPixmap bannerPixmap(const QPalette& palette) {
    app::DMUI_C32BitTgaBitmap banner(kBannerResource);
    if (banner.isNull()) {
        return {};
    }
    QPixmap pixmap(banner.width(), banner.height());
    pixmap.fill(palette.color(QPalette::Button));
    QPainter painter(&pixmap);
    banner.draw(painter, 0, 0, banner.width(), banner.height(), 0, 0, banner.width(),
                banner.height());
    return pixmap;
}

} // namespace

TWIZ_CPropertySheet::TWIZ_CPropertySheet(QWidget* parent, VovavAroziProxy* proxy, bool setupPages,
                                         std::chrono::milliseconds pollInterval)
    : QWizard(parent), model_(*this, proxy, setupPages) {
    setWizardStyle(QWizard::ModernStyle);
    setWindowTitle(text(kCaption));
    setWindowIcon(app::programIcon());
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setOption(QWizard::NoBackButtonOnStartPage, true);
    // The conclusion offers Finish alone.
    setOption(QWizard::NoBackButtonOnLastPage, true);
    setOption(QWizard::NoCancelButtonOnLastPage, true);
    const QPixmap banner = bannerPixmap(palette());
    if (!banner.isNull()) {
        setPixmap(QWizard::LogoPixmap, banner.scaledToHeight(48, Qt::SmoothTransformation));
    }
    for (WizardPage page : model_.pages()) {
        const int id = static_cast<int>(page);
        switch (page) {
        case WizardPage::kIntro:
            setPage(id, new TWIZ_CPPageIntro(*this));
            break;
        case WizardPage::kProfile:
            setPage(id, new TWIZ_CPPageProfile(*this));
            break;
        case WizardPage::kFolders:
            folders_ = new TWIZ_CPPageFolders(*this);
            setPage(id, folders_);
            break;
        case WizardPage::kStartTroll:
            setPage(id, new TWIZ_CPPageStartTroll(*this));
            break;
        case WizardPage::kProgress:
            progress_ = new TWIZ_CPPageTrollProgress(*this, pollInterval);
            setPage(id, progress_);
            break;
        case WizardPage::kDone:
            setPage(id, new TWIZ_CPPageDone(*this));
            break;
        }
    }
    // The introduction and the conclusion show the side picture beside
    // them; the wizard paints it over the full height of its place.
    const QPixmap side = sidePixmap(devicePixelRatioF());
    if (!side.isNull()) {
        for (WizardPage exterior : {WizardPage::kIntro, WizardPage::kDone}) {
            if (QWizardPage* shown = page(static_cast<int>(exterior))) {
                shown->setPixmap(QWizard::WatermarkPixmap, side);
            }
        }
    }
    stopPause_.setSingleShot(true);
    stopPause_.setInterval(kStopPause);
    connect(&stopPause_, &QTimer::timeout, this, &TWIZ_CPropertySheet::backToFolders);
    model_.onEnd = [this](WizardResult result) {
        ending_ = true;
        // The model has decided already; QWizard::done would validate the
        // page once more.
        // NOLINTNEXTLINE(bugprone-parent-virtual-call)
        QDialog::done(result == WizardResult::kCompleted ? QDialog::Accepted : QDialog::Rejected);
    };
    model_.onShowFolders = [this] { pauseBeforeFolders(); };
    model_.onBringBack = [this] { bringBack(); };
    connect(this, &QWizard::currentIdChanged, this, &TWIZ_CPropertySheet::pageShown);
}

TWIZ_CPropertySheet::~TWIZ_CPropertySheet() {
    model_.onEnd = nullptr;
    model_.onShowFolders = nullptr;
    model_.onBringBack = nullptr;
}

void TWIZ_CPropertySheet::pageShown(int id) {
    if (auto* shown = dynamic_cast<WizardPageBase*>(page(id))) {
        shown->activate();
    }
    paintSideOnce();
}

void TWIZ_CPropertySheet::paintSideOnce() {
    // The wizard shows the side picture in a label of its own at the
    // picture's size, with the page's white below when the window is
    // taller; the label is found by its picture and painted over in full.
    if (sideLabel_ != nullptr) {
        return;
    }
    const QPixmap side = page(currentId()) != nullptr
                             ? page(currentId())->pixmap(QWizard::WatermarkPixmap)
                             : QPixmap();
    if (side.isNull()) {
        return;
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->pixmap().cacheKey() == side.cacheKey()) {
            sideLabel_ = label;
            label->installEventFilter(this);
            label->update();
            return;
        }
    }
}

bool TWIZ_CPropertySheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sideLabel_ && event->type() == QEvent::Paint) {
        QPainter painter(sideLabel_);
        paintSidePicture(painter, sideLabel_->rect());
        return true;
    }
    return QWizard::eventFilter(watched, event);
}

void TWIZ_CPropertySheet::pauseBeforeFolders() {
    // The servers take a moment to let go of the stopped tasks: a second
    // under the wait cursor before the folders page offers a new start.
    setCursor(Qt::WaitCursor);
    stopPause_.start();
}

void TWIZ_CPropertySheet::bringBack() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TWIZ_CPropertySheet::setWizardButtons(int buttons) {
    // QWizard recomputes its buttons when a page's completeness changes;
    // Back is set after it.
    if (QAbstractButton* back = button(QWizard::BackButton)) {
        back->setEnabled((buttons & kBackButton) != 0);
    }
    if (QAbstractButton* finish = button(QWizard::FinishButton)) {
        finish->setEnabled((buttons & kFinishButton) != 0);
    }
}

void TWIZ_CPropertySheet::backToFolders() {
    unsetCursor();
    if (ending_) {
        return;
    }
    const int folders = static_cast<int>(WizardPage::kFolders);
    while (currentId() > folders && !visitedIds().isEmpty()) {
        const int before = currentId();
        back();
        if (currentId() == before) {
            break;
        }
    }
    showNormal();
    button(QWizard::CancelButton)->setEnabled(true);
}

void TWIZ_CPropertySheet::report(vestrel::BaseError* error) {
    error->report();
}

bool TWIZ_CPropertySheet::askForMailClient(bool oldSystem) {
    app::DMUI_CMessageBox box(this);
    box.setButtonText(1, kCancelButton);
    if (oldSystem) {
        box.setMessageText(kOldClientNeeded, false);
        box.setDetailText(kOldStartClient, false);
        box.setButtonText(2, kOldOk);
    } else {
        box.setMessageText(kClientNeeded, false);
        box.setDetailText(kCancelAborts, false);
        box.setButtonText(2, kLaunchClient);
    }
    return box.doModal() == app::DMUI_CMessageBox::kRightButton;
}

bool TWIZ_CPropertySheet::confirmExit() {
    const QString question = text(kExitQuestion).replace(QStringLiteral("%s"), text(kSetupWizard));
    return QMessageBox::question(this, QStringLiteral("Orvane"), question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TWIZ_CPropertySheet::beep() {
    QApplication::beep();
}

void TWIZ_CPropertySheet::accept() {
    model_.finish();
}

void TWIZ_CPropertySheet::reject() {
    if (ending_) {
        QDialog::reject();
        return;
    }
    // Escape on the conclusion, which has no Cancel, does nothing.
    if (currentId() == static_cast<int>(WizardPage::kDone)) {
        return;
    }
    model_.requestCancel();
}

void TWIZ_CPropertySheet::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    if (model_.requestClose() != CloseAnswer::kClose) {
        event->ignore();
    }
}

void TWIZ_CPropertySheet::centreOnScreenOf(const QWidget* window) {
    centreOn_ = window != nullptr ? window->screen() : nullptr;
    if (centreOn_ == nullptr) {
        centreOn_ = QGuiApplication::primaryScreen();
    }
}

void TWIZ_CPropertySheet::showEvent(QShowEvent* event) {
    QWizard::showEvent(event);
    // At the size the wizard takes when it shows.
    if (QScreen* screen = std::exchange(centreOn_, nullptr)) {
        const app::Rect area = app::toRect(screen->availableGeometry());
        const app::Rect at =
            app::centredIn(area, frameGeometry().width(), frameGeometry().height());
        move(at.left, at.top);
    }
}

WizardResult runSetupWizard(QWidget* parent, VovavAroziProxy* proxy, bool setupPages) {
    vestrel::ReleasePool pool;
    TWIZ_CPropertySheet sheet(parent, proxy, setupPages);
    sheet.model().setMailClientProgram(std::make_shared<EvolutionMailClient>());
    // A dialog goes over the middle of its parent: the frame, hidden at
    // the screen's edge or not shown yet, would put the wizard there.
    sheet.centreOnScreenOf(parent);
    if (parent != nullptr) {
        parent->hide();
    }
    sheet.exec();
    if (!sheet.model().ended()) {
        sheet.model().end(WizardResult::kCancelled);
    }
    if (setupPages) {
        sheet.model().storeSetupResult();
    }
    return sheet.model().result();
}

} // namespace orvane::wizard
