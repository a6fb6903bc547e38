// The text of an HTML mail body.

#include "HtmlText.h"

#include <gtest/gtest.h>

namespace orvane::platform::mapi::maildir {
namespace {

TEST(HtmlTextTest, TheTextIsWhatAReaderSees) {
    struct Case {
        const char* name;
        std::string html;
        std::string text;
    };
    const Case cases[] = {
        {"paragraphs and line breaks", "<p>One</p><p>Two<br>three<br><br>four</p>",
         "One\n\nTwo\nthree\n\nfour"},
        {"head, style and script hold no text",
         "<html><head><title>T</title><style>p{color:red}</style></head>"
         "<body>a<script>if (a < b) document.write('<p>x</p>');</script>b</body></html>",
         "ab"},
        {"named and numeric entities",
         "caf&eacute; &amp; &#233; &#xE9; &#x1F600; &lt;tag&gt; &hellip;&euro;",
         "caf\xC3\xA9 & \xC3\xA9 \xC3\xA9 \xF0\x9F\x98\x80 <tag> \xE2\x80\xA6\xE2\x82\xAC"},
        {"a non-breaking space is kept", "a&nbsp;b",
         "a\xC2\xA0"
         "b"},
        {"white space collapses", "  a \n\t b\r\n  c  ", "a b c"},
        {"pre keeps its lines", "<p>x</p><pre>  a\r\n   b</pre>y", "x\n\n  a\n   b\n\ny"},
        {"lists and blocks", "<ul><li>one</li><li>two</li></ul><div>x</div><div>y</div>",
         "one\ntwo\n\nx\ny"},
        {"table cells and rows", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
         "a b\nc"},
        {"comments hold no text", "a<!-- b -->c", "ac"},
        {"a meta charset does not decode again",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">caf\xC3\xA9",
         "caf\xC3\xA9"},
        {"unclosed markup", "<p>unclosed <b>bold &amp; no end", "unclosed bold & no end"},
        {"nothing", "", ""},
        {"only markup", "<p></p><br><div> </div>", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlText::fromHtml(c.html), c.text) << c.name;
    }
}

} // namespace
} // namespace orvane::platform::mapi::maildir
