#include "orvane/xml/XmlStream.h"

#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

class XmlStreams : public ::testing::Test {
protected:
    vestrel::ReleasePool pool;
};

vestrel::PropertyValue value(const char16_t* name, auto setter) {
    vestrel::PropertyValue v;
    v.setName(name);
    setter(v);
    return v;
}

std::u16string idOf(vestrel::BaseError* error) {
    return error ? error->getId() : u"(none)";
}

std::u16string parameterOf(vestrel::BaseError* error, std::u16string_view name) {
    return error->getParameters().findConst(name).getString();
}

TEST_F(XmlStreams, PropertyElementsAreWrittenAndMeasuredExactly) {
    struct Case {
        const char* name;
        vestrel::PropertyValue value;
        std::string text;
    };
    const Case cases[] = {
        {"string with entities", value(u"k", [](auto& v) { v.setString(u"a<b&c"); }),
         "<property><key>k</key><str>a&lt;b&amp;c</str></property>"},
        {"false", value(u"Online", [](auto& v) { v.setBool(false); }),
         "<property><key>Online</key><bool>false</bool></property>"},
        {"64-bit integer in full", value(u"Size", [](auto& v) { v.setInt64(5000000000LL); }),
         "<property><key>Size</key><int>5000000000</int></property>"},
        {"negative integer", value(u"n", [](auto& v) { v.setInt64(-7); }),
         "<property><key>n</key><int>-7</int></property>"},
        {"one million", value(u"d", [](auto& v) { v.setDouble(1e6); }),
         "<property><key>d</key><fpt>1e+6</fpt></property>"},
        {"small double", value(u"d", [](auto& v) { v.setDouble(1.5e-7); }),
         "<property><key>d</key><fpt>1.5e-7</fpt></property>"},
        {"plain double", value(u"d", [](auto& v) { v.setDouble(0.333333333); }),
         "<property><key>d</key><fpt>0.333333</fpt></property>"},
        {"date",
         value(u"When",
               [](auto& v) {
                   v.setDate({2002, 9, 5, 14, 3, 9});
               }),
         "<property><key>When</key><date>20020905T14:03:09</date></property>"},
        {"key with entities and UTF-8", value(u"a\"\u00e9", [](auto& v) { v.setString(u"'>"); }),
         "<property><key>a&quot;\xc3\xa9</key><str>&apos;&gt;</str></property>"},
        {"none", value(u"nothing", [](auto& v) { v.setNone(); }), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream stream;
        EXPECT_EQ(writeProperty(stream, c.value), nullptr);
        EXPECT_EQ(stream.str(), c.text);
        EXPECT_EQ(measureProperty(c.value), c.text.size());
    }
    EXPECT_EQ(measureProperty(cases[0].value), 56u);
}

TEST_F(XmlStreams, PropertiesReadBack) {
    struct Case {
        const char* name;
        std::string text;
        vestrel::PropertyValue value;
    };
    const Case cases[] = {
        {"-7", "<property><key>n</key><int>-7</int></property>",
         value(u"n", [](auto& v) { v.setInt64(-7); })},
        {"old 32-bit text", "<property><key>Size</key><int>705032704</int></property>",
         value(u"Size", [](auto& v) { v.setInt64(705032704); })},
        {"full 64 bits", "<property><key>Size</key><int>5000000000</int></property>",
         value(u"Size", [](auto& v) { v.setInt64(5000000000LL); })},
        {"unknown element is a string", "<property><key>k</key><text>a&amp;b</text></property>",
         value(u"k", [](auto& v) { v.setString(u"a&b"); })},
        {"spaces inside a string stay",
         "<property>\n <key>k</key> <str>  two  words </str>\n</property>",
         value(u"k", [](auto& v) { v.setString(u"  two  words "); })},
        {"date", "<property><key>d</key><date>2002-09-05T14:03:09</date></property>",
         value(u"d",
               [](auto& v) {
                   v.setDate({2002, 9, 5, 14, 3, 9});
               })},
        {"double", "<property><key>d</key><fpt> 1e+6</fpt></property>",
         value(u"d", [](auto& v) { v.setDouble(1e6); })},
        {"true", "<property><key>b</key><bool>true</bool></property>",
         value(u"b", [](auto& v) { v.setBool(true); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream stream(c.text);
        XmlTag tag;
        vestrel::PropertyValue read;
        ASSERT_EQ(readProperty(stream, tag, read), nullptr);
        EXPECT_EQ(read.toText(), c.value.toText());
        EXPECT_EQ(read.getKind(), c.value.getKind());
        if (c.value.getKind() == vestrel::PropertyValue::kDouble) {
            EXPECT_EQ(read.getDouble(), c.value.getDouble());
        }
    }
}

TEST_F(XmlStreams, BadPropertiesGiveTheirErrors) {
    struct Case {
        const char* name;
        std::string text;
        const char16_t* id;
        const char16_t* tagName;
    };
    const Case cases[] = {
        {"bool of another text", "<property><key>b</key><bool>TRUE</bool></property>",
         u"errUnknownPropertyValue", u"bool"},
        {"int that is no number", "<property><key>n</key><int>x1</int></property>",
         u"errCannotRead", nullptr},
        {"int beyond 64 bits", "<property><key>n</key><int>99999999999999999999</int></property>",
         u"errCannotRead", nullptr},
        {"key missing", "<property><name>k</name><str>v</str></property>", u"errExpectedTag",
         u"key"},
        {"not a property", "<value><key>k</key></value>", u"errExpectedTag", u"property"},
        {"property not closed", "<property><key>k</key><str>v</str><str>w</str>", u"errExpectedTag",
         u"property"},
        {"cut off", "<property><key>k</key><str>v", u"errEndOfStream", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream stream(c.text);
        XmlTag tag;
        vestrel::PropertyValue read;
        vestrel::BaseError* error = readProperty(stream, tag, read);
        EXPECT_EQ(idOf(error), c.id);
        if (error != nullptr && c.tagName != nullptr) {
            EXPECT_EQ(parameterOf(error, u"name"), c.tagName);
        }
    }
}

TEST_F(XmlStreams, TagNamesUpTo127BytesAreRead) {
    const std::string longest(127, 'n');
    std::istringstream ok("<" + longest + ">");
    XmlTag tag;
    ASSERT_EQ(readTag(ok, tag), nullptr);
    EXPECT_EQ(tag.name.size(), 127u);

    std::istringstream tooLong("<" + std::string(128, 'n') + ">");
    vestrel::BaseError* error = readTag(tooLong, tag);
    EXPECT_EQ(idOf(error), u"errNameTooLong");
    EXPECT_EQ(parameterOf(error, u"max-length"), u"128");

    std::istringstream huge("<" + std::string(100000, 'n') + ">");
    EXPECT_EQ(idOf(readTag(huge, tag)), u"errNameTooLong");
}

TEST_F(XmlStreams, TagWithAttributeAndBlanks) {
    std::istringstream stream("  <x a = \"1\" />");
    XmlTag tag;
    ASSERT_EQ(readTag(stream, tag), nullptr);
    EXPECT_EQ(tag.name, u"x");
    ASSERT_EQ(tag.attributes.size(), 1);
    EXPECT_EQ(tag.attributes.itemAt(0).getName(), u"a");
    EXPECT_EQ(tag.attributes.itemAt(0).getString(), u"1");
    EXPECT_TRUE(tag.isEmptyElement);
    EXPECT_FALSE(tag.isEndTag);
    EXPECT_EQ(tag.startOffset, 2);
}

TEST_F(XmlStreams, MalformedTags) {
    struct Case {
        const char* name;
        std::string text;
        const char16_t* id;
        const char16_t* offset;
    };
    const Case cases[] = {
        {"text before the tag", "  ab<x>", u"errXmlTagNotFound", u"2"},
        {"empty stream", "", u"errXmlTagNotFound", nullptr},
        {"tag not closed", "<x y>", u"errExpectedAttribute", nullptr},
        {"attribute without value", "<x a>", u"errExpectedAttribute", nullptr},
        {"attribute value unquoted", "<x a=1>", u"errExpectedAttribute", nullptr},
        {"attribute value cut off", "<x a=\"1", u"errEndOfStream", nullptr},
        {"cut off in the name", "<abc", u"errExpectedAttribute", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream stream(c.text);
        XmlTag tag;
        vestrel::BaseError* error = readTag(stream, tag);
        EXPECT_EQ(idOf(error), c.id);
        if (error != nullptr && c.offset != nullptr) {
            EXPECT_EQ(parameterOf(error, u"file-offset"), c.offset);
        }
    }
}

TEST_F(XmlStreams, ElementText) {
    struct Case {
        const char* name;
        std::string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {"nested markup is text", "<str>x<str>y</str>z</str>", u"x<str>y</str>z"},
        {"empty element", "<str/>", u""},
        {"unknown entity stays", "<str>&copy; &amp;lt;</str>", u"&copy; &lt;"},
        {"UTF-8", "<str>\xe2\x82\xac\xf0\x9f\x98\x80</str>", u"\u20ac\U0001F600"},
        {"CR and control bytes stay", "<str>a\r\n\x01</str>", u"a\r\n\u0001"},
        {"nested empty element is text", "<str>a<str/>b</str>", u"a<str/>b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream stream(c.text);
        XmlTag tag;
        std::u16string text;
        ASSERT_EQ(readElementText(stream, tag, text), nullptr);
        EXPECT_EQ(text, c.expected);
    }
    std::istringstream open("<str>never closed");
    XmlTag tag;
    std::u16string text;
    EXPECT_EQ(idOf(readElementText(open, tag, text)), u"errEndOfStream");
}

TEST_F(XmlStreams, ReadPropertiesStopsBeforeAnotherTag) {
    std::istringstream stream("<property><key>a</key><int>1</int></property>"
                              "<property><key>b</key><str>x</str></property></noun>");
    vestrel::ValueList values;
    values.setString(u"stale", u"gone");
    ASSERT_EQ(readProperties(stream, values), nullptr);
    EXPECT_EQ(values.size(), 2);
    EXPECT_FALSE(values.contains(u"stale"));
    EXPECT_EQ(stream.peek(), '<');
    XmlTag tag;
    ASSERT_EQ(readTag(stream, tag), nullptr);
    EXPECT_EQ(tag.name, u"noun");
    EXPECT_TRUE(tag.isEndTag);

    std::istringstream atEnd("<property><key>a</key><int>1</int></property>");
    EXPECT_EQ(readProperties(atEnd, values), nullptr);
    EXPECT_EQ(values.size(), 1);
}

TEST_F(XmlStreams, StartTagsAndNames) {
    vestrel::ValueList attributes;
    attributes.setString(u"a", u"x\"y");
    vestrel::PropertyValue none;
    none.setName(u"skipped");
    attributes.append(none);
    struct Case {
        const char* name;
        std::string tag;
        const vestrel::ValueList* attributes;
        bool empty;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "noun", nullptr, false, "<noun>"},
        {"empty element", "noun", nullptr, true, "<noun/>"},
        {"with attribute", "x", &attributes, true, "<x a=\"x&quot;y\" />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream stream;
        EXPECT_EQ(writeStartTag(stream, c.tag, c.attributes, c.empty), nullptr);
        EXPECT_EQ(stream.str(), c.text);
        EXPECT_EQ(measureStartTag(c.tag, c.attributes, c.empty), c.text.size());
    }
    for (const char* bad : {"", "1a", "a b", "-x", "a<"}) {
        SCOPED_TRACE(bad);
        std::ostringstream stream;
        EXPECT_FALSE(isXmlName(bad));
        EXPECT_EQ(idOf(writeStartTag(stream, bad, nullptr, false)), u"errInvalidName");
        EXPECT_EQ(idOf(writeEndTag(stream, bad)), u"errInvalidName");
        EXPECT_EQ(stream.str(), "");
        EXPECT_EQ(measureStartTag(bad, nullptr, false), 0u);
    }
    for (const char* good : {"noun-vector", "_a", ":b", "a.b-c1", "\xc3\xa9t\xc3\xa9"}) {
        EXPECT_TRUE(isXmlName(good)) << good;
    }
}

TEST_F(XmlStreams, FailedStreamGivesCannotWrite) {
    std::ostringstream stream;
    stream.setstate(std::ios::badbit);
    vestrel::BaseError* error = writeEndTag(stream, "noun");
    EXPECT_EQ(idOf(error), u"errCannotWrite");
}

TEST_F(XmlStreams, EscapeAndUnescape) {
    EXPECT_EQ(escapeXml("\"'&<>x"), "&quot;&apos;&amp;&lt;&gt;x");
    EXPECT_EQ(unescapeXml("&quot;&apos;&amp;&lt;&gt;&amp;lt;&nbsp;&amp"), "\"'&<>&lt;&nbsp;&amp");
    EXPECT_TRUE(needsNoEscape("plain text"));
    EXPECT_FALSE(needsNoEscape("a&b"));
}

} // namespace
} // namespace orvane
