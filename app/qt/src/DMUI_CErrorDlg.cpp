#include "orvane/app/qt/DMUI_CErrorDlg.h"

#include "orvane/app/ProgramStrings.h"
#include "orvane/app/qt/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>
#include <algorithm>

namespace orvane::app {
namespace {

constexpr char kTemplateTitle[] = " in Orvane";
constexpr int kExpandedButtonText = 57667;
constexpr int kCollapsedButtonText = 57666;

QString fromUtf16(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// A read-only text box; without a border it reads like a label.
QPlainTextEdit* textBox(QWidget* parent, bool bordered) {
    auto* box = new QPlainTextEdit(parent);
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setFocusPolicy(Qt::ClickFocus);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!bordered) {
        box->setFrameShape(QFrame::NoFrame);
        box->setBackgroundRole(QPalette::Window);
        box->viewport()->setBackgroundRole(QPalette::Window);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    return box;
}

QFrame* etchedLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QIcon severityIcon(ErrorIcon icon) {
    const auto pixmap = icon == ErrorIcon::information ? QStyle::SP_MessageBoxInformation
                        : icon == ErrorIcon::warning   ? QStyle::SP_MessageBoxWarning
                                                       : QStyle::SP_MessageBoxCritical;
    return QApplication::style()->standardIcon(pixmap);
}

// How many pixels taller than its box's height the text is once wrapped at
// the box's width, line by line as the box lays it out: the box scrolls
// unless its viewport holds every line, its margins and one pixel more.
int overflow(const QPlainTextEdit& box, const QString& text, int boxHeight) {
    const qreal margin = box.document()->documentMargin();
    const qreal width = box.width() - 2 * box.frameWidth() - 2 * margin;
    // Lines are laid out a whole pixel apart.
    const QFontMetrics metrics(box.font());
    QTextOption option = box.document()->defaultTextOption();
    option.setWrapMode(box.wordWrapMode());
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, box.font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    const int needed = qCeil(lines * metrics.lineSpacing() + 2 * margin) + 1 + 2 * box.frameWidth();
    return std::max(0, needed - boxHeight);
}

} // namespace

DMUI_CErrorDlg::DMUI_CErrorDlg(QWidget* parent) : QDialog(parent) {
    const DialogUnits du = prepareDialog(*this);

    severityLabel_ = new QLabel(this);
    severityLabel_->setTextFormat(Qt::PlainText);
    severityLabel_->setGeometry(du.rect(7, 7, 252, 8));
    messageEdit_ = textBox(this, false);
    messageEdit_->setGeometry(du.rect(13, 16, 246, 20));
    solutionLabel_ = new QLabel(QStringLiteral("Solution:"), this);
    solutionLabel_->setGeometry(du.rect(7, 45, 252, 8));
    solutionEdit_ = textBox(this, false);
    solutionEdit_->setGeometry(du.rect(13, 58, 246, 20));
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setGeometry(du.rect(149, 83, 50, 14));
    closeButton_->setDefault(true);
    detailsButton_ = new QPushButton(this);
    detailsButton_->setGeometry(du.rect(209, 83, 50, 14));
    detailsEdit_ = textBox(this, true);
    detailsEdit_->setGeometry(du.rect(7, 104, 252, 47));
    collapsedLine_ = etchedLine(this);
    collapsedLine_->setGeometry(du.rect(7, 111, 252, 1));
    collapsedLine_->hide();
    expandedLine_ = etchedLine(this);
    expandedLine_->setGeometry(du.rect(0, 165, 266, 1));

    templateGeometry_ = {
        messageEdit_->geometry(),   solutionLabel_->geometry(), solutionEdit_->geometry(),
        closeButton_->geometry(),   detailsButton_->geometry(), detailsEdit_->geometry(),
        collapsedLine_->geometry(), expandedLine_->geometry(),
    };

    setFixedSize(du.x(266), du.y(166));
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(detailsButton_, &QPushButton::clicked, this, &DMUI_CErrorDlg::onDetails);
}

void DMUI_CErrorDlg::setError(vestrel::BaseError* error) {
    prepare(errorDialogText(*error));
    exec();
}

void DMUI_CErrorDlg::prepare(const ErrorDialogText& text) {
    message = fromUtf16(text.message);
    solution = fromUtf16(text.solution);
    details = fromUtf16(text.details);
    caption = fromUtf16(text.caption);
    icon_ = severityIcon(text.icon);

    setWindowTitle(caption + QLatin1String(kTemplateTitle));
    caption += QLatin1Char(':');
    setWindowIcon(icon_);
    transferTexts();
    fitTexts();
    expandNext_ = false;
    onDetails();
}

void DMUI_CErrorDlg::fitTexts() {
    // The template's boxes hold two lines; a longer text makes its box
    // taller and moves what is below it down, so nothing is cut.
    const TemplateGeometry& at = templateGeometry_;
    const int messageGrowth = overflow(*messageEdit_, message, at.message.height());
    const int solutionGrowth = overflow(*solutionEdit_, solution, at.solution.height());
    const int below = messageGrowth + solutionGrowth;
    messageEdit_->setGeometry(at.message.adjusted(0, 0, 0, messageGrowth));
    solutionLabel_->setGeometry(at.solutionLabel.translated(0, messageGrowth));
    solutionEdit_->setGeometry(
        at.solution.translated(0, messageGrowth).adjusted(0, 0, 0, solutionGrowth));
    closeButton_->setGeometry(at.closeButton.translated(0, below));
    detailsButton_->setGeometry(at.detailsButton.translated(0, below));
    detailsEdit_->setGeometry(at.details.translated(0, below));
    collapsedLine_->setGeometry(at.collapsedLine.translated(0, below));
    expandedLine_->setGeometry(at.expandedLine.translated(0, below));
}

void DMUI_CErrorDlg::transferTexts() {
    severityLabel_->setText(caption);
    messageEdit_->setPlainText(message);
    solutionEdit_->setPlainText(solution);
    detailsEdit_->setPlainText(details);
    detailsButton_->setEnabled(!details.isEmpty());
}

int DMUI_CErrorDlg::collapsedHeight() const {
    return collapsedLine_->geometry().top();
}

int DMUI_CErrorDlg::expandedHeight() const {
    return expandedLine_->geometry().top();
}

void DMUI_CErrorDlg::onDetails() {
    const bool expand = expandNext_;
    detailsEdit_->setVisible(expand);
    // The client area ends at the reference line; the window frame is the
    // platform's.
    setFixedSize(width(), expand ? expandedHeight() : collapsedHeight());
    expandNext_ = !expand;
    detailsButton_->setText(
        fromUtf16(loadString(expand ? kExpandedButtonText : kCollapsedButtonText)));
}

} // namespace orvane::app
