#include "orvane/app/qt/DMUI_CConnectDlg.h"

#include "orvane/app/qt/DialogUnits.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace orvane::app {
namespace {

constexpr int kFrameMs = 80;
constexpr int kBlocks = 3;

} // namespace

ConnectAnimation::ConnectAnimation(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        ++frame_;
        update();
    });
    timer_.start();
}

void ConnectAnimation::paintEvent(QPaintEvent*) {
    // Three blocks in the colours of the three legends travel from left to
    // right and come round again.
    static const QColor colours[kBlocks] = {{214, 72, 60}, {70, 160, 80}, {232, 170, 40}};
    QPainter painter(this);
    const int block = height();
    const int train = kBlocks * (block + 4);
    const int span = width() + train;
    const int start = (frame_ * 6 + train) % span - train;
    for (int i = 0; i < kBlocks; ++i) {
        painter.fillRect(start + i * (block + 4), 0, block, block, colours[i]);
    }
}

DMUI_CConnectDlg::DMUI_CConnectDlg(QWidget* parent) : QDialog(parent) {
    const DialogUnits du = prepareDialog(*this);
    setWindowTitle(QStringLiteral("Connecting..."));
    animation_ = new ConnectAnimation(this);
    animation_->setGeometry(du.rect(4, 27, 199, 13));
    auto* text = new QLabel(QStringLiteral("Connecting to the Orvane database..."), this);
    text->setGeometry(du.rect(4, 47, 145, 11));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setGeometry(du.rect(153, 44, 50, 14));
    setFixedSize(du.x(210), du.y(65));
    connect(cancelButton_, &QPushButton::clicked, this, &DMUI_CConnectDlg::reject);
}

void DMUI_CConnectDlg::showProblem(const QString& text) {
    const DialogUnits du(font());
    if (problem_ == nullptr) {
        problem_ = new QLabel(this);
        problem_->setObjectName(QStringLiteral("problem"));
        problem_->setWordWrap(true);
        problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    problem_->setText(text);
    const QRect area = du.rect(4, 62, 199, 0);
    problem_->setGeometry(area.left(), area.top(), area.width(),
                          problem_->heightForWidth(area.width()));
    problem_->show();
    setFixedSize(du.x(210), problem_->geometry().bottom() + du.y(6));
}

QString DMUI_CConnectDlg::problemText() const {
    return problem_ != nullptr ? problem_->text() : QString();
}

void DMUI_CConnectDlg::accept() {
    done(kOk);
}

void DMUI_CConnectDlg::reject() {
    done(kCancel);
}

} // namespace orvane::app
