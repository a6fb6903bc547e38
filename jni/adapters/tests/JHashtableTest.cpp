#include "orvane/jni/adapters/JHashtable.h"

#include "AdapterTest.h"
#include "orvane/jni/adapters/JValues.h"
#include "vestrel/PropertyValue.h"

namespace orvane {
namespace {

class JHashtableTest : public AdapterTest {};

vestrel::PropertyValue named(const char16_t* name) {
    vestrel::PropertyValue value;
    value.setName(name);
    return value;
}

TEST_F(JHashtableTest, PutAllStoresEachTypedValueUnderItsName) {
    vestrel::ValueList values;
    auto flag = named(u"flag");
    flag.setBool(true);
    auto count = named(u"count");
    count.setInt64(-5000000000LL);
    auto ratio = named(u"ratio");
    ratio.setDouble(0.5);
    auto text = named(u"text");
    text.setString(u"\u65e5\u672c");
    auto when = named(u"when");
    when.setDate(vestrel::DateTime(2024, 1, 15, 14, 30, 15));
    auto nothing = named(u"nothing");
    nothing.setNone();
    auto twice = named(u"text");
    twice.setString(u"later");
    auto accented = named(u"caf\u00e9");
    accented.setInt64(1);
    for (const auto& value : {flag, count, ratio, text, when, nothing, accented}) {
        values.append(value);
    }
    values.append(twice);

    JHashtable table(values);
    jobject object = table.getObject();
    // No entry for a value of no type; the later of two equal names wins.
    EXPECT_EQ(callInt(object, "size", "()I"), 6);

    struct Case {
        const char* key;
        const char* javaClass;
        std::u16string shown;
    };
    const Case cases[] = {
        {"flag", "java.lang.Boolean", u"true"}, {"count", "java.lang.Long", u"-5000000000"},
        {"ratio", "java.lang.Double", u"0.5"},  {"text", "java.lang.String", u"later"},
        {"when", "java.util.Date", u""},        {"caf?", "java.lang.Long", u"1"},
    };
    for (const auto& c : cases) {
        auto value = entry(object, c.key);
        ASSERT_TRUE(value) << c.key;
        EXPECT_EQ(className(value.get()), c.javaClass) << c.key;
        if (!c.shown.empty()) {
            EXPECT_EQ(textOfObject(value.get()), c.shown) << c.key;
        }
    }
    EXPECT_FALSE(entry(object, "nothing"));
}

TEST_F(JHashtableTest, AStringKeepsCharactersBeyondLatin1) {
    JHashtable table;
    table.put("text", std::u16string(u"\u65e5\u672c\U0001F600"));
    auto value = entry(table.getObject(), "text");
    EXPECT_EQ(text(static_cast<jstring>(value.get())), u"\u65e5\u672c\U0001F600");
}

TEST_F(JHashtableTest, DatesGoThroughTheCalendarWithMonthsFromZero) {
    vestrel::DateTime date(2024, 1, 15, 14, 30, 15);
    JDate javaDate(date);
    // java.util.Date.getMonth counts from 0.
    EXPECT_EQ(callInt(javaDate.getObject(), "getMonth", "()I"), 0);
    EXPECT_EQ(callInt(javaDate.getObject(), "getHours", "()I"), 14);
    EXPECT_EQ(javaDate.toDateTime(), date);
}

} // namespace
} // namespace orvane
