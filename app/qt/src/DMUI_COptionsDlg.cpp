#include "orvane/app/qt/DMUI_COptionsDlg.h"

#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/OptionsHost.h"
#include "orvane/app/qt/DialogUnits.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace orvane::app {
namespace {

constexpr int kIconSize = 16;
constexpr int kTickStep = 10;

QLabel* staticText(const QString& text, QWidget* parent, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(rect);
    return label;
}

// The ends of the transparency slider: a window seen through (left) and a
// solid one (right).
QPixmap windowPicture(int alpha) {
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect frame(1, 2, kIconSize - 3, kIconSize - 4);
    painter.fillRect(frame, QColor(49, 106, 197, alpha));
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 3), QColor(10, 36, 106));
    painter.setPen(QColor(10, 36, 106));
    painter.drawRect(frame);
    return picture;
}

QLabel* icon(int alpha, QWidget* parent, const QRect& box) {
    auto* label = new QLabel(parent);
    label->setPixmap(windowPicture(alpha));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(box);
    return label;
}

} // namespace

DMUI_COptionsDlg::DMUI_COptionsDlg(OptionsHost& host, QWidget* parent)
    : QDialog(parent), host_(host) {
    const DialogUnits du = prepareDialog(*this);
    setWindowTitle(QStringLiteral("Orvane Options"));

    staticText(QStringLiteral("Legend behavior"), this, du.rect(7, 11, 54, 8));
    alwaysOnTopBox_ = new QCheckBox(QStringLiteral("&Legend window is always on top"), this);
    alwaysOnTopBox_->setGeometry(du.rect(7, 25, 135, 10));
    autoHideBox_ = new QCheckBox(QStringLiteral("&Enable Auto Hide"), this);
    autoHideBox_->setGeometry(du.rect(7, 39, 135, 10));
    transparencyLabel_ =
        staticText(QStringLiteral("Set Status Window transparency:"), this, du.rect(7, 55, 115, 8));
    icon(60, this, du.rect(122, 47, 20, 20));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setGeometry(du.rect(138, 50, 92, 24));
    slider_->setRange(kMinTransparency, kMaxTransparency);
    slider_->setTickInterval(kTickStep);
    slider_->setTickPosition(QSlider::TicksAbove);
    icon(255, this, du.rect(225, 47, 20, 20));
    staticText(QStringLiteral("Setup Wizard"), this, du.rect(7, 79, 44, 8));
    auto* wizardText = staticText(QStringLiteral("To change the email profile and monitored email "
                                                 "folders click the Start Wizard button. "),
                                  this, du.rect(7, 93, 184, 17));
    wizardText->setWordWrap(true);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setGeometry(du.rect(193, 6, 50, 14));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setGeometry(du.rect(193, 24, 50, 14));
    startWizardButton_ = new QPushButton(QStringLiteral("&Start Wizard"), this);
    startWizardButton_->setGeometry(du.rect(193, 96, 50, 14));
    setFixedSize(du.x(250), du.y(117));

    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(startWizardButton_, &QPushButton::clicked, this, &DMUI_COptionsDlg::onStartWizard);
    connect(autoHideBox_, &QCheckBox::clicked, this, &DMUI_COptionsDlg::updateControls);
    // Only letting go of the slider previews: neither dragging nor keys do.
    connect(slider_, &QSlider::sliderReleased, this, &DMUI_COptionsDlg::onSliderReleased);
    showFields();
}

void DMUI_COptionsDlg::setFrom(const DMUI_CSettings& settings) {
    alwaysOnTop = settings.alwaysOnTop;
    autoHide = settings.advancedUI;
    transparency = settings.statusTransparency;
    showFields();
}

void DMUI_COptionsDlg::getInto(DMUI_CSettings& settings) {
    updateControls();
    settings.alwaysOnTop = alwaysOnTop;
    settings.advancedUI = autoHide;
    settings.statusTransparency = transparency;
}

void DMUI_COptionsDlg::showFields() {
    alwaysOnTopBox_->setChecked(alwaysOnTop != 0);
    autoHideBox_->setChecked(autoHide != 0);
    // A value beyond the range stands at the nearer end.
    slider_->setValue(transparency);
    updateControls();
}

void DMUI_COptionsDlg::updateControls() {
    alwaysOnTop = alwaysOnTopBox_->isChecked() ? 1 : 0;
    autoHide = autoHideBox_->isChecked() ? 1 : 0;
    transparency = slider_->value();
    slider_->setEnabled(autoHide == 0);
    transparencyLabel_->setEnabled(autoHide == 0);
}

void DMUI_COptionsDlg::onSliderReleased() {
    updateControls();
    host_.previewStatusOpacity(transparency);
}

void DMUI_COptionsDlg::onStartWizard() {
    hide();
    host_.runSetupWizard();
    if (QWidget* parent = parentWidget()) {
        parent->show();
    }
    reject();
}

void runOptionsCommand(QWidget* frame, DMUI_CSettings& settings, OptionsHost& host,
                       SettingsEffects& effects) {
    DMUI_CSettings copy = settings;
    DMUI_COptionsDlg dialog(host, frame);
    dialog.setFrom(copy);
    if (dialog.exec() == QDialog::Accepted) {
        dialog.getInto(copy);
        settings.apply(copy, effects);
        return;
    }
    host.restoreStatusOpacity();
}

} // namespace orvane::app
