#pragma once

#include <string>
#include <string_view>

// libxml2's own spelling of its node type, declared here to keep its
// headers out of ours.
typedef struct _xmlNode xmlNode; // NOLINT(bugprone-reserved-identifier)

namespace orvane::platform::mapi::maildir {

// The plain text of an HTML mail body, as its reader sees it: markup
// dropped, with whatever scripts, styles and the head hold; entities,
// named and numeric, decoded; runs of white space collapsed to one blank
// except inside "pre"; paragraphs and other blocks set apart by a blank
// line, line breaks kept. UTF-8 in and out (a "meta" charset is ignored:
// the text has been decoded already).
class HtmlText {
public:
    static std::string fromHtml(std::string_view html);

private:
    HtmlText() = default;
    // Whether the node's children are text of the body.
    bool enter(const xmlNode* node);
    void leave(const xmlNode* node);
    void setApart(const xmlNode* node);
    void appendText(std::string_view text);
    void appendPreformatted(std::string_view text);
    void askBreaks(int lines);
    void writeBreaks();
    std::string finish();

    std::string out_;
    int pendingBreaks_ = 0;
    bool pendingBlank_ = false;
    int preformatted_ = 0;
};

} // namespace orvane::platform::mapi::maildir
