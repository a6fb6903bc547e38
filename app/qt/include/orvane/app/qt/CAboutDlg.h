#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvane::app {

// The about box: product, version and a short notice, with the program's
// icon.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxVersionLength = 255;

    explicit CAboutDlg(QWidget* parent = nullptr);

    QString productText;
    QString versionText;

    QLabel* productLabel() const { return productLabel_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QLabel* noticeLabel() const { return noticeLabel_; }
    QPushButton* okButton() const { return okButton_; }

private:
    QLabel* productLabel_;
    QLabel* versionLabel_;
    QLabel* noticeLabel_;
    QPushButton* okButton_;
};

} // namespace orvane::app
