#pragma once

#include "orvane/app/qt/KVRX_CStaticLink.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvane::app {

// The program's own question box: a message and a detail line, either one
// bold, two buttons whose captions the caller chooses and an optional link
// line. doModal answers the id of the button pressed (kLeftButton or
// kRightButton, the default) or kCancel for Esc and the close box.
class DMUI_CMessageBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeftButton = 1055;
    static constexpr int kRightButton = 1056;
    static constexpr int kCancel = 2;

    explicit DMUI_CMessageBox(QWidget* parent = nullptr);

    // The texts come from the program's string table; each answers true.
    bool setMessageText(int stringId, bool bold);
    bool setDetailText(int stringId, bool bold);
    // Button 1 is the left button, 2 the right one; other numbers change
    // nothing.
    bool setButtonText(int button, int stringId);
    bool setLinkText(int stringId);

    int doModal();
    // Fills the controls as the dialog opens (doModal does it).
    void initDialog();
    void reject() override;

    QString message;
    QString detail;
    QString leftButtonText;
    QString rightButtonText;
    QString linkText;
    bool messageBold = false;
    bool detailBold = false;

    QLabel* messageLabel() const { return messageLabel_; }
    QLabel* detailLabel() const { return detailLabel_; }
    QPushButton* leftButton() const { return leftButton_; }
    QPushButton* rightButton() const { return rightButton_; }
    KVRX_CStaticLink* link() const { return link_; }

private:
    QLabel* messageLabel_;
    QLabel* detailLabel_;
    KVRX_CStaticLink* link_;
    QPushButton* leftButton_;
    QPushButton* rightButton_;
};

} // namespace orvane::app
