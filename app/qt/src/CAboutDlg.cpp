#include "orvane/app/qt/CAboutDlg.h"

#include "orvane/app/AboutText.h"
#include "orvane/app/qt/DialogUnits.h"
#include "orvane/app/qt/ProgramIcon.h"

#include <QLabel>
#include <QPushButton>

namespace orvane::app {
namespace {

constexpr char kNotice[] =
    "Orvane keeps the relations between your messages, files and people on this "
    "computer only. It comes without warranty of any kind; keep copies of what "
    "matters to you.";

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    const DialogUnits du = prepareDialog(*this);

    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(32, 32));
    icon->setGeometry(du.x(208), du.y(28), 32, 32);
    productLabel_ = plainLabel(QString(), this);
    productLabel_->setGeometry(du.rect(7, 7, 180, 8));
    versionLabel_ = plainLabel(QStringLiteral("Version 1.0"), this);
    versionLabel_->setGeometry(du.rect(7, 17, 180, 8));
    noticeLabel_ = plainLabel(QLatin1String(kNotice), this);
    noticeLabel_->setWordWrap(true);
    noticeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noticeLabel_->setGeometry(du.rect(7, 56, 221, 37));
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setGeometry(du.rect(196, 7, 32, 14));
    okButton_->setDefault(true);
    setFixedSize(du.x(235), du.y(100));
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    const AboutText text = aboutText();
    productText = QString::fromStdU16String(text.product);
    setWindowTitle(QString::fromStdU16String(text.title));
    versionText = QString::fromStdU16String(text.version).left(kMaxVersionLength);
    productLabel_->setText(productText);
    versionLabel_->setText(versionText);
}

} // namespace orvane::app
