#include "NestingDepth.h"

#include <gtest/gtest.h>
#include <string>

namespace orvane {
namespace {

std::string nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) {
        xml += "<a>";
    }
    for (int i = 0; i < depth; ++i) {
        xml += "</a>";
    }
    return xml;
}

TEST(NestingDepthTest, DepthIsCountedOverElementsOnly) {
    struct Case {
        const char* name;
        std::string xml;
        bool within; // limit 3
    };
    const Case cases[] = {
        {"at the limit", nested(3), true},
        {"one beyond", nested(4), false},
        {"siblings do not add up", "<a><b/><b></b><b><c/></b></a>", true},
        {"empty elements do not nest", "<a><b><c/><c /><c x='/'/></b></a>", true},
        {"end tags close", "<a><b></b></a><a><b><c></c></b></a>", true},
        {"quoted > in an attribute", "<a x='>'><b y=\">\"><c></c></b></a>", true},
        {"markup in a comment", "<a><!-- <b><c><d> --></a>", true},
        {"markup in CDATA", "<a><![CDATA[<b><c><d>]]></a>", true},
        {"processing instruction", "<?xml version=\"1.0\"?><a><b><c/></b></a>", true},
        {"document type declaration", "<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", false},
        {"unclosed tag is the parser's", "<a><b", true},
        {"deep answer",
         "<methodResponse><params><param><value>" + nested(200000) +
             "</value></param></params></methodResponse>",
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNestedWithin(c.xml, 3), c.within) << c.name;
    }
}

} // namespace
} // namespace orvane
