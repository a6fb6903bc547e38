#pragma once

#include "orvane/app/TextMeasurer.h"

#include <QFont>
#include <QFontMetrics>

namespace orvane::app {

// Text measured and wrapped in a font as a multi-line edit of the same
// width would lay it out.
class QtTextMeasurer : public TextMeasurer {
public:
    explicit QtTextMeasurer(const QFont& font) : font_(font), metrics_(font) {}

    int textWidth(std::u16string_view text) const override;
    int lineSpacing() const override { return metrics_.lineSpacing(); }
    std::vector<TextLine> wrapLines(std::u16string_view text, int width) const override;

    const QFont& font() const { return font_; }

private:
    QFont font_;
    QFontMetrics metrics_;
};

QString toQString(std::u16string_view text);

} // namespace orvane::app
