#include "HtmlText.h"

#include <algorithm>
#include <cstring>
#include <libxml/HTMLparser.h>
#include <limits>
#include <memory>
#include <mutex>

namespace orvane::platform::mapi::maildir {
namespace {

// Elements whose content is never shown.
constexpr const char* kHidden[] = {"script", "style", "head", "template", "title"};
// Blocks set apart by a blank line.
constexpr const char* kParagraphs[] = {
    "p",          "h1",     "h2",     "h3",   "h4",       "h5",      "h6",
    "ul",         "ol",     "dl",     "pre",  "table",    "hr",      "address",
    "blockquote", "center", "figure", "form", "fieldset", "section", "article",
    "aside",      "header", "footer", "nav",  "main",     "details"};
// Blocks that start a line of their own.
constexpr const char* kLines[] = {"div",     "li",      "tr",         "dt",     "dd",
                                  "caption", "summary", "figcaption", "option", "legend"};
// Cells and other pieces separated by a blank.
constexpr const char* kSeparated[] = {"td", "th", "img", "input"};

template <std::size_t N> bool isOneOf(const xmlNode* node, const char* const (&names)[N]) {
    const char* name = reinterpret_cast<const char*>(node->name);
    return std::any_of(std::begin(names), std::end(names),
                       [name](const char* candidate) { return std::strcmp(name, candidate) == 0; });
}

bool isHtmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

} // namespace

std::string HtmlText::fromHtml(std::string_view html) {
    static std::once_flag started;
    // The parser's global tables are set up once, before any thread parses.
    std::call_once(started, [] { xmlInitParser(); });
    if (html.empty() || html.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(
        html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
    if (!doc) {
        return {};
    }
    HtmlText text;
    // A walk without recursion: nesting as deep as the document likes costs
    // no stack.
    const xmlNode* node = doc->children;
    while (node != nullptr) {
        if (text.enter(node) && node->children != nullptr) {
            node = node->children;
            continue;
        }
        text.leave(node);
        while (node != nullptr && node->next == nullptr) {
            node = node->parent;
            if (node == nullptr || node->type == XML_HTML_DOCUMENT_NODE ||
                node->type == XML_DOCUMENT_NODE) {
                node = nullptr;
                break;
            }
            text.leave(node);
        }
        if (node != nullptr) {
            node = node->next;
        }
    }
    return text.finish();
}

bool HtmlText::enter(const xmlNode* node) {
    switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        if (node->content != nullptr) {
            const std::string_view content(reinterpret_cast<const char*>(node->content));
            preformatted_ > 0 ? appendPreformatted(content) : appendText(content);
        }
        return false;
    case XML_ELEMENT_NODE:
        break;
    default:
        return false;
    }
    if (isOneOf(node, kHidden)) {
        return false;
    }
    if (std::strcmp(reinterpret_cast<const char*>(node->name), "br") == 0) {
        writeBreaks();
        out_ += '\n';
        pendingBlank_ = false;
        return false;
    }
    if (std::strcmp(reinterpret_cast<const char*>(node->name), "pre") == 0) {
        ++preformatted_;
    }
    setApart(node);
    return true;
}

void HtmlText::leave(const xmlNode* node) {
    if (node->type != XML_ELEMENT_NODE || isOneOf(node, kHidden)) {
        return;
    }
    if (std::strcmp(reinterpret_cast<const char*>(node->name), "pre") == 0 && preformatted_ > 0) {
        --preformatted_;
    }
    setApart(node);
}

// A block stands apart from what comes before and after it.
void HtmlText::setApart(const xmlNode* node) {
    if (isOneOf(node, kParagraphs)) {
        askBreaks(2);
    } else if (isOneOf(node, kLines)) {
        askBreaks(1);
    } else if (isOneOf(node, kSeparated)) {
        pendingBlank_ = true;
    }
}

void HtmlText::appendText(std::string_view text) {
    for (const char c : text) {
        if (isHtmlBlank(c)) {
            pendingBlank_ = true;
            continue;
        }
        writeBreaks();
        if (pendingBlank_ && !out_.empty() && out_.back() != '\n') {
            out_ += ' ';
        }
        pendingBlank_ = false;
        out_ += c;
    }
}

void HtmlText::appendPreformatted(std::string_view text) {
    writeBreaks();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR LF and a lone CR are line ends like LF.
        if (text[i] == '\r') {
            out_ += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            continue;
        }
        out_ += text[i];
    }
    pendingBlank_ = false;
}

void HtmlText::askBreaks(int lines) {
    pendingBreaks_ = std::max(pendingBreaks_, lines);
    pendingBlank_ = false;
}

// Ends the line, or leaves a blank line, as the blocks around ask; the text
// may end in line breaks of its own already.
void HtmlText::writeBreaks() {
    if (pendingBreaks_ == 0) {
        return;
    }
    if (!out_.empty()) {
        int present = 0;
        for (auto it = out_.rbegin(); it != out_.rend() && *it == '\n' && present < 2; ++it) {
            ++present;
        }
        out_.append(static_cast<std::size_t>(std::max(0, pendingBreaks_ - present)), '\n');
    }
    pendingBreaks_ = 0;
}

std::string HtmlText::finish() {
    const std::size_t end = out_.find_last_not_of(" \n");
    out_.erase(end == std::string::npos ? 0 : end + 1);
    const std::size_t start = out_.find_first_not_of('\n');
    out_.erase(0, start == std::string::npos ? out_.size() : start);
    return std::move(out_);
}

} // namespace orvane::platform::mapi::maildir
