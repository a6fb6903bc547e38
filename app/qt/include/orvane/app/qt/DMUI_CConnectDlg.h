#pragma once

#include <QDialog>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane::app {

// A strip of coloured blocks that runs across while the program waits.
class ConnectAnimation : public QWidget {
    Q_OBJECT
public:
    explicit ConnectAnimation(QWidget* parent);
    bool isPlaying() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

// "Connecting...": shown modally while the program waits for the data
// server. The server's announcement ends it with kOk (accept); Cancel, Esc
// and the close box with kCancel, which ends the program.
class DMUI_CConnectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit DMUI_CConnectDlg(QWidget* parent = nullptr);
    int doModal() { return exec(); }
    void accept() override;
    void reject() override;
    // Why the server can't come up: shown below the wait, which goes on (a
    // user may free the port and start the server by hand).
    void showProblem(const QString& text);

    ConnectAnimation* animation() const { return animation_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // The problem's text; empty while none is known.
    QString problemText() const;

private:
    ConnectAnimation* animation_;
    QPushButton* cancelButton_;
    QLabel* problem_ = nullptr;
};

} // namespace orvane::app
