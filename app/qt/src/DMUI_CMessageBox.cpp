#include "orvane/app/qt/DMUI_CMessageBox.h"

#include "orvane/app/ProgramStrings.h"
#include "orvane/app/qt/DialogUnits.h"

#include <QLabel>
#include <QPushButton>

namespace orvane::app {
namespace {

QString programString(int id) {
    return QString::fromStdU16String(loadString(id));
}

QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

DMUI_CMessageBox::DMUI_CMessageBox(QWidget* parent) : QDialog(parent) {
    const DialogUnits du = prepareDialog(*this);
    setWindowTitle(QStringLiteral("Orvane"));
    messageLabel_ = plainLabel(this);
    messageLabel_->setGeometry(du.rect(7, 16, 294, 17));
    detailLabel_ = plainLabel(this);
    detailLabel_->setGeometry(du.rect(7, 43, 294, 8));
    link_ = new KVRX_CStaticLink(this);
    link_->setGeometry(du.rect(7, 54, 294, 8));
    leftButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    leftButton_->setGeometry(du.rect(166, 69, 64, 14));
    leftButton_->setAutoDefault(false);
    rightButton_ = new QPushButton(QStringLiteral("OK"), this);
    rightButton_->setGeometry(du.rect(237, 69, 64, 14));
    rightButton_->setDefault(true);
    setFixedSize(du.x(308), du.y(90));
    connect(leftButton_, &QPushButton::clicked, this, [this] { done(kLeftButton); });
    connect(rightButton_, &QPushButton::clicked, this, [this] { done(kRightButton); });
}

bool DMUI_CMessageBox::setMessageText(int stringId, bool bold) {
    message = programString(stringId);
    messageBold = bold;
    return true;
}

bool DMUI_CMessageBox::setDetailText(int stringId, bool bold) {
    detail = programString(stringId);
    detailBold = bold;
    return true;
}

bool DMUI_CMessageBox::setButtonText(int button, int stringId) {
    if (button == 1) {
        leftButtonText = programString(stringId);
    } else if (button == 2) {
        rightButtonText = programString(stringId);
    }
    return true;
}

bool DMUI_CMessageBox::setLinkText(int stringId) {
    linkText = programString(stringId);
    return true;
}

void DMUI_CMessageBox::initDialog() {
    messageLabel_->setText(message);
    detailLabel_->setText(detail);
    leftButton_->setText(leftButtonText);
    rightButton_->setText(rightButtonText);
    link_->setText(linkText);
    link_->setVisible(!linkText.isEmpty());
    QFont bold = messageLabel_->font();
    bold.setBold(true);
    if (messageBold) {
        messageLabel_->setFont(bold);
    }
    if (detailBold) {
        detailLabel_->setFont(bold);
    }
    rightButton_->setFocus();
}

int DMUI_CMessageBox::doModal() {
    initDialog();
    return exec();
}

void DMUI_CMessageBox::reject() {
    done(kCancel);
}

} // namespace orvane::app
