#pragma once

#include "orvane/app/DMUI_CErrorReporter.h"
#include "orvane/app/ErrorDialogText.h"

#include <QDialog>
#include <QIcon>
#include <QRect>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace vestrel {
class BaseError;
}

namespace orvane::app {

// The modal error dialog: the severity, the error's text and solution, and
// a details box with the chain of causes that opens collapsed. Every text is
// shown as plain text, and whole: a text longer than its box makes the box
// and the dialog taller.
class DMUI_CErrorDlg : public QDialog {
    Q_OBJECT
public:
    explicit DMUI_CErrorDlg(QWidget* parent = nullptr);

    // Fills the dialog from the error and runs it modally.
    void setError(vestrel::BaseError* error);
    // Fills and initialises the dialog without running it.
    void prepare(const ErrorDialogText& text);

    // The details button: expands or collapses the dialog.
    void onDetails();
    bool isExpanded() const { return !expandNext_; }

    QString message;
    QString solution;
    QString details;
    QString caption;

    QPushButton* detailsButton() const { return detailsButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QLabel* severityLabel() const { return severityLabel_; }
    QPlainTextEdit* messageEdit() const { return messageEdit_; }
    QPlainTextEdit* solutionEdit() const { return solutionEdit_; }
    QPlainTextEdit* detailsEdit() const { return detailsEdit_; }
    int collapsedHeight() const;
    int expandedHeight() const;

private:
    void transferTexts();
    void fitTexts();

    // Where the dialog template puts the controls that a long text moves.
    struct TemplateGeometry {
        QRect message;
        QRect solutionLabel;
        QRect solution;
        QRect closeButton;
        QRect detailsButton;
        QRect details;
        QRect collapsedLine;
        QRect expandedLine;
    };

    bool expandNext_ = false;
    QIcon icon_;
    TemplateGeometry templateGeometry_;
    QLabel* severityLabel_;
    QPlainTextEdit* messageEdit_;
    QLabel* solutionLabel_;
    QPlainTextEdit* solutionEdit_;
    QPushButton* closeButton_;
    QPushButton* detailsButton_;
    QPlainTextEdit* detailsEdit_;
    QFrame* collapsedLine_;
    QFrame* expandedLine_;
};

} // namespace orvane::app
