// Text through xmlrpc-c's values: the carried form and what is refused.

#include "orvane/model/WireText.h"

#include "orvane/model/XmlRpcValue.h"
#include "vestrel/TextEncoding.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(WireText, EveryCharacterComesBackAndWhatXmlCannotHoldIsReplaced) {
    struct Case {
        const char* name;
        std::u16string in;
        std::u16string back;
    };
    const Case cases[] = {
        {"plain", u"abc \u00e9\u20ac", u"abc \u00e9\u20ac"},
        {"tab, LF, CR kept", u"a\tb\nc\rd", u"a\tb\nc\rd"},
        {"C0 controls", std::u16string(u"\u0000\u0001\u001f", 3), u"\ufffd\ufffd\ufffd"},
        {"DEL and C1 kept", u"\u007f\u0085", u"\u007f\u0085"},
        {"above U+FFFF", u"a\U0001F600b\U00010000\U0010FFFF", u"a\U0001F600b\U00010000\U0010FFFF"},
        {"marker and what follows it", u"\ufdd0\ufdd0\ue000\ue3ff\ufdd0",
         u"\ufdd0\ufdd0\ue000\ue3ff\ufdd0"},
        {"non-characters XML lacks", u"\ufffe\uffff\ufffd", u"\ufffd\ufffd\ufffd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto carried = toCarriedUtf8(c.in);
        ASSERT_TRUE(carried);
        // xmlrpc-c takes what it is given: nothing above U+FFFF is left.
        XmlRpcEnv env;
        XmlRpcValue value = XmlRpcValue::adopt(
            xmlrpc_string_new_lp_cr(env.get(), carried->size(), carried->data()));
        ASSERT_FALSE(env.faultOccurred()) << env.get()->fault_string;
        EXPECT_EQ(fromCarriedUtf8(*carried), c.back);
        const auto fromUtf8 = utf8ToCarriedUtf8(vestrel::toNarrow(c.in, vestrel::kEncodingUtf8));
        ASSERT_TRUE(fromUtf8);
        EXPECT_EQ(*fromUtf8, *carried);
    }
    EXPECT_EQ(*toCarriedUtf8(u"\U0001F600"), "\xEF\xB7\x90\xEE\x80\xBD\xEE\x88\x80");
}

TEST(WireText, WhatIsNoTextIsRefusedAndStrayMarkersStay) {
    for (const std::u16string& text : {std::u16string(u"a\xd83d"), std::u16string(u"\xde00z"),
                                       std::u16string(u"\xd83d\xd83d\xde00\xde00")}) {
        EXPECT_FALSE(toCarriedUtf8(text));
    }
    for (const std::string& bytes : {std::string("a\xff"), std::string("\xc3"),
                                     std::string("\xc0\x80"), std::string("\xed\xa0\xbd")}) {
        EXPECT_FALSE(utf8ToCarriedUtf8(bytes)) << bytes;
    }
    // A marker that starts no carried character, as a hand-made value may
    // hold, is left as it is.
    EXPECT_EQ(restoreCarriedUtf8("\xEF\xB7\x90x\xEF\xB7\x90\xEE\x80\x80"),
              "\xEF\xB7\x90x\xEF\xB7\x90\xEE\x80\x80");
}

} // namespace
} // namespace orvane
