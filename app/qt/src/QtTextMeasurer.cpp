#include "orvane/app/qt/QtTextMeasurer.h"

#include <QTextLayout>

namespace orvane::app {

QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

int QtTextMeasurer::textWidth(std::u16string_view text) const {
    return metrics_.horizontalAdvance(toQString(text));
}

std::vector<TextLine> QtTextMeasurer::wrapLines(std::u16string_view text, int width) const {
    std::vector<TextLine> lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const TextLine& paragraph : splitParagraphs(text)) {
        if (paragraph.length == 0) {
            lines.push_back(paragraph);
            continue;
        }
        QTextLayout layout(toQString(text.substr(paragraph.start, paragraph.length)), font_);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            lines.push_back({paragraph.start + line.textStart(), line.textLength()});
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace orvane::app
