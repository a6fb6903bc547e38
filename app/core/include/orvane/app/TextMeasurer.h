#pragma once

// How wide text is in the lists' font and where it wraps, so that fitting
// and row heights can be computed without a display.

#include <string_view>
#include <vector>

namespace orvane::app {

// One laid-out line: the code units it shows, without the line break.
struct TextLine {
    int start = 0;
    int length = 0;
};

// The paragraphs of text: the runs between line breaks ("\r\n", "\n" or
// "\r"), with an empty one after a break at the very end.
std::vector<TextLine> splitParagraphs(std::u16string_view text);

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual int textWidth(std::u16string_view text) const = 0;
    // The distance from one text line to the next.
    virtual int lineSpacing() const = 0;
    // Lines as a multi-line edit of that width wraps the text: at word
    // boundaries, words wider than a line broken anywhere, "\r\n" and "\n"
    // ending a line; a break at the very end is followed by an empty line.
    // Empty text has no line.
    virtual std::vector<TextLine> wrapLines(std::u16string_view text, int width) const = 0;
};

} // namespace orvane::app
