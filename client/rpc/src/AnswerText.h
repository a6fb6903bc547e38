#pragma once

#include "AnswerFault.h"

#include <string>
#include <string_view>

namespace orvane {

// The text of an answer's elements as XML reads it: the five predefined
// entities and character references replaced, CR LF and lone CRs made LF,
// CDATA sections taken as they stand. Every character is checked to be one
// that XML allows; those xmlrpc-c's values cannot hold as they are (above
// U+FFFF, and U+FDD0) are written in the carried form of WireText.h.
class AnswerText {
public:
    // Appends character data (the text between two pieces of markup).
    bool appendData(std::string_view data);
    // Appends the content of a CDATA section.
    bool appendCdata(std::string_view data);

    // What was appended since the last clear(). A single piece of data
    // that needed no decoding is not copied: the text then lies in the
    // answer itself.
    std::string_view text() const { return view_; }
    void clear() {
        text_.clear();
        view_ = {};
    }
    const AnswerFault& fault() const { return fault_; }

private:
    std::size_t plainLength(std::string_view data);
    void own();
    bool appendReference(std::string_view data, std::size_t& at);
    bool appendCharacterReference(std::string_view digits, bool hex);
    bool checkWide(std::string_view data, std::size_t& at, char32_t& c);
    bool appendWide(std::string_view data, std::size_t& at);
    bool refuse(std::string_view what, std::string_view data, std::size_t at);

    std::string text_;
    std::string_view view_;
    AnswerFault fault_;
};

} // namespace orvane
