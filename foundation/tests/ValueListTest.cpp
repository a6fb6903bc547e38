#include "vestrel/ValueList.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

PropertyValue named(std::u16string name) {
    PropertyValue value;
    value.setName(std::move(name));
    return value;
}

TEST(PropertyValue, ValueTextByKind) {
    struct Case {
        const char* name;
        void (*fill)(PropertyValue&);
        std::u16string text;
    };
    const Case cases[] = {
        {"new value", [](PropertyValue&) {}, u"n/a"},
        {"bool true", [](PropertyValue& v) { v.setBool(true); }, u"true"},
        {"bool false", [](PropertyValue& v) { v.setBool(false); }, u"false"},
        {"negative integer", [](PropertyValue& v) { v.setInt64(-5); }, u"-5"},
        {"largest integer", [](PropertyValue& v) { v.setInt64(INT64_MAX); },
         u"9223372036854775807"},
        {"double is never printed", [](PropertyValue& v) { v.setDouble(2.5); },
         u"<floating point value>"},
        {"string unchanged", [](PropertyValue& v) { v.setString(u"a \"b\""); }, u"a \"b\""},
        {"date", [](PropertyValue& v) { v.setDate(DateTime(2002, 9, 5, 14, 3, 9)); },
         u"20020905T14:03:09"},
        {"zero date", [](PropertyValue& v) { v.setDate(DateTime()); }, u"00000000T00:00:00"},
        {"back to none", [](PropertyValue& v) { v.setInt64(3), v.setNone(); }, u"n/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyValue value = named(u"x");
        c.fill(value);
        EXPECT_EQ(value.valueText(), c.text);
        EXPECT_EQ(value.getName(), u"x");
    }
}

TEST(PropertyValue, ToTextQuotesOnlyStrings) {
    PropertyValue file = named(u"File");
    file = std::u16string(u"C:\\a.txt");
    EXPECT_EQ(file.getKind(), PropertyValue::kString);
    EXPECT_EQ(file.toText(), u"File => \"C:\\a.txt\"");
    PropertyValue count = named(u"Count");
    count.setInt64(7);
    EXPECT_EQ(count.toText(), u"Count => 7");
}

TEST(PropertyValue, LeavingTheStringKindEmptiesTheString) {
    PropertyValue value = named(u"v");
    value.setString(u"text");
    value.setBool(true);
    EXPECT_EQ(value.getString(), u"");
    value.setString(u"again");
    EXPECT_EQ(value.getString(), u"again");
    EXPECT_FALSE(value.getBool()); // only the current kind's field is read
}

TEST(PropertyValue, CopyKeepsNameKindAndValue) {
    PropertyValue source = named(u"when");
    source.setDate(DateTime(2020, 1, 2, 3, 4, 5));
    PropertyValue target = named(u"old");
    target.setString(u"gone");
    target = source;
    EXPECT_EQ(target.getName(), u"when");
    EXPECT_EQ(target.getKind(), PropertyValue::kDate);
    EXPECT_EQ(target.getDate(), DateTime(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(target.getString(), u"");
    const PropertyValue& itself = target; // the same object, under another name
    target = itself;
    EXPECT_EQ(target.getName(), u"when");
}

TEST(ValueList, TextHasOneIndentedLinePerValue) {
    ValueList list;
    EXPECT_EQ(list.toText(2), u"");
    list.setString(u"File", u"a.txt");
    PropertyValue flag = named(u"Flag");
    flag.setBool(false);
    list.append(flag);
    EXPECT_EQ(list.toText(2), u"  File => \"a.txt\",\n  Flag => false");
    EXPECT_EQ(list.toText(-3), u"File => \"a.txt\",\nFlag => false");
}

TEST(ValueList, SetReplacesInPlaceAndAppendsNewNames) {
    ValueList list;
    list.setString(u"a", u"1");
    list.setString(u"b", u"2");
    PropertyValue replacement = named(u"a");
    replacement.setInt64(9);
    list.set(replacement);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.indexOf(u"a"), 0);
    EXPECT_EQ(list.itemAt(0).valueText(), u"9");
    list.setString(u"A", u"case matters");
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list.indexOf(u"A"), 2);
}

TEST(ValueList, MissesGiveTheEmptyValue) {
    ValueList list;
    list.setString(u"only", u"x");
    struct Case {
        const char* name;
        const PropertyValue& value;
    };
    const Case cases[] = {
        {"find of an absent name", list.find(u"absent")},
        {"findConst of an absent name", list.findConst(u"absent")},
        {"at(-1)", list.at(-1)},
        {"at(size)", list.at(list.size())},
        {"itemAt(size)", list.itemAt(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getKind(), PropertyValue::kNone);
        EXPECT_EQ(c.value.getName(), u"");
        EXPECT_EQ(c.value.valueText(), u"n/a");
    }
}

TEST(ValueList, WritingThroughAMissChangesNoLaterMiss) {
    ValueList list;
    PropertyValue& miss = list.find(u"absent");
    miss.setName(u"oops");
    miss.setString(u"corrupted");
    list.at(5).setInt64(42);
    EXPECT_EQ(list.size(), 0);
    const std::vector<const PropertyValue*> misses{&list.find(u"other"), &list.findConst(u"other"),
                                                   &list.at(-1), &list.itemAt(0)};
    for (const PropertyValue* value : misses) {
        EXPECT_EQ(value->getKind(), PropertyValue::kNone);
        EXPECT_EQ(value->getName(), u"");
    }
}

TEST(ValueList, RemoveByIndexAndName) {
    ValueList list;
    for (auto name : {u"a", u"b", u"c"}) {
        list.setString(name, u"v");
    }
    EXPECT_FALSE(list.removeAt(-1));
    EXPECT_FALSE(list.removeAt(3));
    EXPECT_FALSE(list.remove(u"z"));
    EXPECT_EQ(list.size(), 3);
    EXPECT_TRUE(list.remove(u"b"));
    EXPECT_EQ(list.indexOf(u"c"), 1);
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_FALSE(list.contains(u"a"));
    EXPECT_TRUE(list.contains(u"c"));
}

TEST(ValueList, AssignmentCopiesAndSelfAssignmentKeepsValues) {
    ValueList list;
    list.setString(u"a", u"1");
    list.setString(u"b", u"2");
    auto& alias = list;
    list = alias;
    EXPECT_EQ(list.toText(0), u"a => \"1\",\nb => \"2\"");
    ValueList copy;
    copy.setString(u"old", u"x");
    copy = list;
    list.setString(u"a", u"changed");
    EXPECT_EQ(copy.toText(0), u"a => \"1\",\nb => \"2\"");
}

} // namespace
} // namespace vestrel
