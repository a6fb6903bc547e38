#pragma once

#include "AnswerFault.h"
#include "AnswerText.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvane {

// The markup of an answer, one tag at a time, in a single pass and without
// an element tree: start and end tags (an empty-element tag gives both),
// their text gathered in text() on the way. It checks what makes a
// document well-formed XML: names, attributes (read and dropped), matching
// end tags, comments, processing instructions, CDATA sections, the XML
// declaration (UTF-8 only) and nothing but comments and processing
// instructions after the root element. A document type declaration is
// refused: its entities could nest elements that the text does not show.
class AnswerScanner {
public:
    enum class Token { start, end, finished, failed };

    AnswerScanner(std::string_view xml, int maxDepth);

    // Reads up to the root element's start tag: start or failed.
    Token first();
    // The next tag within the root element, or finished after its end tag
    // and whatever may follow it.
    Token next();
    // Reads the rest of the document, checking it, without looking at
    // what it means.
    void finish();

    std::string_view name() const { return name_; }
    AnswerText& text() { return text_; }
    int depth() const { return static_cast<int>(open_.size()); }
    bool failed() const { return fault_.code != 0; }
    const AnswerFault& fault() const { return fault_; }

private:
    Token startTag();
    Token endTag();
    bool attributes(std::size_t& at);
    bool attributeValue(std::size_t& at);
    bool xmlDeclaration();
    bool misc(bool allowDeclaration);
    bool comment();
    bool processingInstruction();
    bool cdata();
    std::string_view readName(std::size_t& at) const;
    void skipSpace(std::size_t& at) const;
    bool checked(std::string_view data);
    Token fail(std::string_view what);
    Token failText(const AnswerFault& fault);

    std::string_view xml_;
    int maxDepth_;
    std::size_t at_ = 0;
    std::string_view name_;
    bool pendingEnd_ = false;
    std::vector<std::string_view> open_;
    std::vector<std::string_view> seen_; // attribute names of one tag
    AnswerText text_;
    AnswerText scratch_;
    AnswerFault fault_;
};

} // namespace orvane
