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
    const int n = static_cast<int>(text.size());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int start = 0;
    while (start < n) {
        int end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') {
            ++end;
        }
        if (end == start) {
            lines.push_back({start, 0});
        } else {
            QTextLayout layout(toQString(text.substr(start, end - start)), font_);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(std::max(width, 1));
                lines.push_back({start + line.textStart(), line.textLength()});
            }
            layout.endLayout();
        }
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') {
            ++end;
        }
        start = end + 1;
    }
    if (n > 0 && (text.back() == u'\n' || text.back() == u'\r')) {
        lines.push_back({n, 0});
    }
    return lines;
}

} // namespace orvane::app
