#include "orvane/model/RPCInterface.h"

#include "orvane/model/XmlRpcCopy.h"
#include "vestrel/ReleasePool.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Each test drains its own pool, so the errors it makes are gone after it.
class PropertyBag : public ::testing::Test {
protected:
    vestrel::ReleasePool pool;
    RPCInterface bag;
};

std::u16string idOf(vestrel::BaseError* error) {
    return error ? error->getId() : u"(none)";
}

std::u16string parameterOf(vestrel::BaseError* error, std::u16string_view name) {
    return error->getParameters().findConst(name).getString();
}

// A struct as a peer may send it, built directly with the library.
XmlRpcValue structWith(const char* key, xmlrpc_value* member) {
    XmlRpcEnv env;
    XmlRpcValue strct = XmlRpcValue::adopt(xmlrpc_struct_new(env.get()));
    xmlrpc_struct_set_value(env.get(), strct.get(), key, member);
    xmlrpc_DECREF(member);
    return strct;
}

// The XML the library writes for a value, as a method response or alone.
std::string serialised(xmlrpc_value* value, bool asResponse) {
    XmlRpcEnv env;
    xmlrpc_mem_block* block = xmlrpc_mem_block_new(env.get(), 0);
    if (asResponse) {
        xmlrpc_serialize_response(env.get(), block, value);
    } else {
        xmlrpc_serialize_value(env.get(), block, value);
    }
    EXPECT_FALSE(env.faultOccurred());
    std::string xml(static_cast<const char*>(xmlrpc_mem_block_contents(block)),
                    xmlrpc_mem_block_size(block));
    xmlrpc_mem_block_free(block);
    return xml;
}

std::string memberBytes(RPCInterface& bag, const char* key) {
    xmlrpc_value* member = nullptr;
    EXPECT_EQ(bag.getMemberProperty(key, member), nullptr);
    XmlRpcEnv env;
    return member ? readXmlRpcBytes(env.get(), member) : std::string();
}

TEST_F(PropertyBag, NewBagIsEmptyAndHandsOutAStructItDoesNotKeep) {
    bool has = true;
    int count = -5;
    int index = 7;
    EXPECT_EQ(bag.hasKey("Name", has), nullptr);
    EXPECT_FALSE(has);
    EXPECT_EQ(bag.getPropertyCount(count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bag.findKey("Name", index), nullptr);
    EXPECT_EQ(index, -1);

    XmlRpcValue strct;
    ASSERT_EQ(bag.getStruct(strct), nullptr);
    XmlRpcEnv env;
    EXPECT_EQ(xmlrpc_value_type(strct.get()), XMLRPC_TYPE_STRUCT);
    EXPECT_EQ(xmlrpc_struct_size(env.get(), strct.get()), 0);
    EXPECT_FALSE(bag.holdsStruct());

    RPCInterface copy(bag);
    EXPECT_FALSE(copy.holdsStruct());
}

TEST_F(PropertyBag, Int64IsAStringMemberNamedWithLongSuffix) {
    ASSERT_EQ(bag.setInt64Property("Size", 5000000000LL), nullptr);
    std::string raw;
    ASSERT_EQ(bag.getRawKeyAt(0, raw), nullptr);
    EXPECT_EQ(raw, "Size:long");
    EXPECT_EQ(memberBytes(bag, "Size:long"), "5000000000");

    bool has = false;
    std::string key;
    xmlrpc_type type = XMLRPC_TYPE_DEAD;
    int index = -1;
    std::int64_t value = 0;
    EXPECT_EQ(bag.hasKey("Size", has), nullptr);
    EXPECT_TRUE(has);
    EXPECT_EQ(bag.getKeyAt(0, key), nullptr);
    EXPECT_EQ(key, "Size");
    EXPECT_EQ(bag.getTypeAt(0, type), nullptr);
    EXPECT_EQ(type, XMLRPC_TYPE_INT);
    EXPECT_EQ(bag.findKey("Size", index), nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(bag.getInt64Property("Size", value), nullptr);
    EXPECT_EQ(value, 5000000000LL);

    // The beginning of a key is not the key.
    EXPECT_EQ(bag.findKey("Si", index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(PropertyBag, Int64ReadsForeignMembers) {
    XmlRpcEnv env;
    struct Case {
        const char* name;
        const char* key;
        xmlrpc_value* member;
        const char16_t* error;
        std::int64_t value;
    };
    const Case cases[] = {
        {"plain int", "Size", xmlrpc_int_new(env.get(), -7), nullptr, -7},
        {"boolean", "Size", xmlrpc_bool_new(env.get(), 1), u"errBadTypeFound", 0},
        {"digits then letters", "Size:long", xmlrpc_string_new(env.get(), "123abc"), nullptr, 123},
        {"leading letter", "Size:long", xmlrpc_string_new(env.get(), "x12"), nullptr, 0},
        {"leading blanks and sign", "Size:long", xmlrpc_string_new(env.get(), "  -42"), nullptr,
         -42},
        {"long member holding an int", "Size:long", xmlrpc_int_new(env.get(), 9), nullptr, 9},
        {"long member of another type", "Size:long", xmlrpc_bool_new(env.get(), 1),
         u"errBadTypeFound", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlRpcValue strct = structWith(c.key, c.member);
        ASSERT_EQ(bag.setStruct(strct.get()), nullptr);
        std::int64_t value = 0;
        vestrel::BaseError* error = bag.getInt64Property("Size", value);
        EXPECT_EQ(idOf(error), c.error ? c.error : u"(none)");
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(PropertyBag, TypedReadOfAnotherTypeFailsAndLeavesTheOutValue) {
    ASSERT_EQ(bag.setLongProperty("Count", 3), nullptr);
    std::u16string text = u"unchanged";
    vestrel::BaseError* error = bag.getStringProperty("Count", text);
    EXPECT_EQ(idOf(error), u"errBadTypeFound");
    EXPECT_EQ(parameterOf(error, u"type"), u"integer");
    EXPECT_EQ(parameterOf(error, u"expected"), u"string");
    EXPECT_EQ(text, u"unchanged");

    bool flag = true;
    error = bag.getBoolProperty("Missing", flag);
    EXPECT_EQ(idOf(error), u"errNoKeyFound");
    EXPECT_EQ(parameterOf(error, u"name"), u"Missing");
}

TEST_F(PropertyBag, NullKeyGivesTheNullParameterErrorNamingTheFunction) {
    bool has = false;
    xmlrpc_value* value = nullptr;
    XmlRpcEnv env;
    XmlRpcValue member = XmlRpcValue::adopt(xmlrpc_int_new(env.get(), 1));
    struct Case {
        const char16_t* function;
        vestrel::BaseError* error;
    };
    const Case cases[] = {
        {u"RPCInterface::hasKey", bag.hasKey(nullptr, has)},
        {u"RPCInterface::getProperty", bag.getMemberProperty(nullptr, value)},
        {u"RPCInterface::setProperty", bag.setProperty(nullptr, member.get())},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.error, nullptr);
        EXPECT_EQ(c.error->getCode(), u"com.vestrel:nullParameter");
        EXPECT_EQ(parameterOf(c.error, u"param"), u"key");
        EXPECT_EQ(parameterOf(c.error, u"function"), c.function);
    }
}

TEST_F(PropertyBag, MembersKeepFirstSetOrderAndReplaceInPlace) {
    ASSERT_EQ(bag.setStringProperty("B", u"one"), nullptr);
    ASSERT_EQ(bag.setBoolProperty("A", true), nullptr);
    ASSERT_EQ(bag.setStringProperty("B", u"two"), nullptr);
    int count = 0;
    std::string first;
    std::u16string text;
    EXPECT_EQ(bag.getPropertyCount(count), nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bag.getKeyAt(0, first), nullptr);
    EXPECT_EQ(first, "B");
    EXPECT_EQ(bag.getStringProperty("B", text), nullptr);
    EXPECT_EQ(text, u"two");
}

// Member names are shared between structs while few and short; beyond
// that each struct keeps its own. Every name reads back either way, and a
// name that is no UTF-8 is refused as before.
TEST_F(PropertyBag, EveryMemberNameIsStoredWhetherSharedOrNot) {
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
        names.push_back("Name" + std::to_string(i));
    }
    names.push_back(std::string(300, 'k'));
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(bag.setLongProperty(names[i].c_str(), static_cast<std::int32_t>(i)), nullptr);
    }
    RPCInterface other;
    ASSERT_EQ(other.setLongProperty(names.back().c_str(), -1), nullptr);
    ASSERT_EQ(other.setLongProperty("Name0", -1), nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::int64_t value = 0;
        ASSERT_EQ(bag.getInt64Property(names[i].c_str(), value), nullptr) << names[i];
        EXPECT_EQ(value, static_cast<std::int64_t>(i));
    }
    RPCInterface copy(bag);
    int count = 0;
    ASSERT_EQ(copy.getPropertyCount(count), nullptr);
    EXPECT_EQ(count, static_cast<int>(names.size()));
    std::string key;
    ASSERT_EQ(copy.getKeyAt(count - 1, key), nullptr);
    EXPECT_EQ(key, names.back());

    EXPECT_EQ(idOf(bag.setLongProperty("bad\xff", 1)), u"errSetValue");
    EXPECT_EQ(idOf(bag.setLongProperty("bad\xff", 1)), u"errSetValue")
        << "not kept after a failure";
}

TEST_F(PropertyBag, BadIndexGivesGetValueError) {
    ASSERT_EQ(bag.setBoolProperty("A", true), nullptr);
    std::string key;
    xmlrpc_type type = XMLRPC_TYPE_DEAD;
    for (int index : {-1, 1, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(idOf(bag.getRawKeyAt(index, key)), u"errGetValue");
        EXPECT_EQ(idOf(bag.getTypeAt(index, type)), u"errGetValue");
    }
}

TEST_F(PropertyBag, SetStructReplacesEverythingAndGetStructSharesIt) {
    ASSERT_EQ(bag.setBoolProperty("Old", true), nullptr);
    XmlRpcEnv env;
    XmlRpcValue strct = structWith("New", xmlrpc_int_new(env.get(), 1));
    ASSERT_EQ(bag.setStruct(strct.get()), nullptr);
    bool has = true;
    EXPECT_EQ(bag.hasKey("Old", has), nullptr);
    EXPECT_FALSE(has);

    XmlRpcValue handedOut;
    ASSERT_EQ(bag.getStruct(handedOut), nullptr);
    EXPECT_EQ(handedOut.get(), strct.get());
}

TEST_F(PropertyBag, SetStructRefusesANonStructAndKeepsTheOldStruct) {
    ASSERT_EQ(bag.setBoolProperty("Kept", true), nullptr);
    XmlRpcEnv env;
    XmlRpcValue array = XmlRpcValue::adopt(xmlrpc_array_new(env.get()));
    vestrel::BaseError* error = bag.setStruct(array.get());
    EXPECT_EQ(idOf(error), u"errBadTypeFound");
    EXPECT_EQ(parameterOf(error, u"type"), u"array");
    EXPECT_EQ(parameterOf(error, u"expected"), u"struct");
    bool kept = false;
    EXPECT_EQ(bag.getBoolProperty("Kept", kept), nullptr);
    EXPECT_TRUE(kept);
}

// A struct from a peer is adopted only when everything in it can be sent
// and read back: a NaN or an infinity breaks the serialiser, a year-0 date
// comes out as text no peer parses.
TEST_F(PropertyBag, SetStructRefusesValuesThatCannotTravelBack) {
    ASSERT_EQ(bag.setBoolProperty("Kept", true), nullptr);
    const double inf = std::numeric_limits<double>::infinity();
    const xmlrpc_datetime yearZero{0, 1, 1, 0, 0, 0, 0};
    struct Case {
        const char* name;
        XmlRpcValue strct;
    };
    XmlRpcEnv env;
    const Case cases[] = {
        {"infinity", structWith("Level", xmlrpc_double_new(env.get(), inf))},
        {"minus infinity", structWith("Level", xmlrpc_double_new(env.get(), -inf))},
        {"NaN", structWith("Level",
                           xmlrpc_double_new(env.get(), std::numeric_limits<double>::quiet_NaN()))},
        {"infinity in an array", structWith("Deep", xmlrpc_build_value(env.get(), "(id)", 1, inf))},
        {"year 0 in a nested struct",
         structWith("Deep",
                    structWith("When", xmlrpc_datetime_new(env.get(), yearZero)).release())},
    };
    ASSERT_FALSE(env.faultOccurred());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vestrel::BaseError* error = bag.setStruct(c.strct.get());
        EXPECT_EQ(idOf(error), u"errSetValue");
        bool kept = false;
        EXPECT_EQ(bag.getBoolProperty("Kept", kept), nullptr);
        EXPECT_TRUE(kept);
    }
}

TEST_F(PropertyBag, DatesThatCannotTravelAreRefusedWhenSet) {
    struct Case {
        const char* name;
        vestrel::DateTime date;
        bool accepted;
    };
    const Case cases[] = {
        {"ordinary", {2002, 9, 5, 14, 3, 9}, true},
        {"first year of four digits", {1000, 1, 1, 0, 0, 0}, true},
        {"last representable second", {9999, 12, 31, 23, 59, 59}, true},
        {"leap day", {2004, 2, 29, 12, 0, 0}, true},
        {"all zero (missing date)", {}, false},
        {"year of three digits", {999, 12, 31, 0, 0, 0}, false},
        {"year of five digits", {10000, 1, 1, 0, 0, 0}, false},
        {"month 13", {2002, 13, 5, 0, 0, 0}, false},
        {"February 30", {2002, 2, 30, 0, 0, 0}, false},
        {"no leap day in 1900", {1900, 2, 29, 0, 0, 0}, false},
        {"hour 24", {2002, 9, 5, 24, 0, 0}, false},
        {"second 60", {2002, 9, 5, 23, 59, 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RPCInterface dates;
        vestrel::BaseError* error = dates.setDateProperty("When", c.date);
        bool has = false;
        dates.hasKey("When", has);
        EXPECT_EQ(has, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(error, nullptr);
            vestrel::DateTime back;
            EXPECT_EQ(dates.getDateProperty("When", back), nullptr);
            EXPECT_EQ(back, c.date);
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getId(), u"errBuildValue");
        EXPECT_EQ(parameterOf(error, u"name"), u"When (date)");
        EXPECT_NE(error->getPreviousError(), nullptr);
    }
}

TEST_F(PropertyBag, NonFiniteDoublesAreRefusedWhenSet) {
    for (double value :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        vestrel::BaseError* error = bag.setDoubleProperty("Level", value);
        EXPECT_EQ(idOf(error), u"errBuildValue");
        EXPECT_EQ(parameterOf(error, u"name"), u"Level (double)");
    }
    EXPECT_FALSE(bag.holdsStruct());
    double value = 0;
    ASSERT_EQ(bag.setDoubleProperty("Level", 0.25), nullptr);
    EXPECT_EQ(bag.getDoubleProperty("Level", value), nullptr);
    EXPECT_EQ(value, 0.25);
}

TEST_F(PropertyBag, StringsAreStoredAsWireSafeUtf8) {
    struct Case {
        const char* name;
        std::u16string text;
        std::string stored;
    };
    const Case cases[] = {
        {"accented", u"caf\u00e9", "caf\xc3\xa9"},
        {"CR kept", u"a\rb\r\nc", "a\rb\r\nc"},
        {"control character", u"a\u0001b",
         "a\xef\xbf\xbd"
         "b"},
        {"above U+FFFF, carried", u"x\U0001F600y", "x\xef\xb7\x90\xee\x80\xbd\xee\x88\x80y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(bag.setStringProperty("Text", c.text), nullptr);
        EXPECT_EQ(memberBytes(bag, "Text"), c.stored);
    }
    // A lone surrogate is no character: refused, and the bag keeps its text.
    EXPECT_EQ(idOf(bag.setStringProperty("Text", u"x\xd800y")), u"errBuildValue");
    EXPECT_EQ(idOf(bag.setUtf8StringProperty("Text", "x\xffy")), u"errBuildValue");
    std::u16string text;
    ASSERT_EQ(bag.getStringProperty("Text", text), nullptr);
    EXPECT_EQ(text, u"x\U0001F600y");
}

TEST_F(PropertyBag, StringHoldingNulCannotBeRead) {
    XmlRpcEnv env;
    XmlRpcValue strct = structWith("Text", xmlrpc_string_new_lp(env.get(), 3, "a\0b"));
    ASSERT_EQ(bag.setStruct(strct.get()), nullptr);
    std::u16string text = u"unchanged";
    EXPECT_EQ(idOf(bag.getStringProperty("Text", text)), u"errGetValue");
    EXPECT_EQ(text, u"unchanged");
}

// The started flag lives as long as the process, so the check runs in a
// fresh one: the same under --gtest_repeat and --gtest_shuffle.
TEST(PropertyBagClient, RpcClientIsStartedOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vestrel::ReleasePool pool;
            const bool notStarted = idOf(checkRpcClient()) == u"errClientNotInit";
            initRpcClient();
            const bool started = checkRpcClient() == nullptr;
            initRpcClient();
            std::exit(notStarted && started && checkRpcClient() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A copy shares nothing with its original and keeps exactly what a
// serialise-and-parse round trip of the library would lose.
TEST_F(PropertyBag, CopyIsDeepAndExact) {
    XmlRpcEnv env;
    XmlRpcValue foreign = structWith("Raw", xmlrpc_string_new_lp_cr(env.get(), 5, "a\x01\rb\n"));
    ASSERT_EQ(bag.setStruct(foreign.get()), nullptr);
    const std::u16string big(600 * 1024, u'x');
    const vestrel::DateTime early{1001, 1, 2, 3, 4, 5};
    const vestrel::DateTime late{9999, 12, 31, 23, 59, 59};
    ASSERT_EQ(bag.setStringProperty("Big", big), nullptr);
    ASSERT_EQ(bag.setDateProperty("Early", early), nullptr);
    ASSERT_EQ(bag.setDateProperty("Late", late), nullptr);
    ASSERT_EQ(bag.setStringProperty("Cr", u"line\rend"), nullptr);
    ASSERT_EQ(bag.setStringProperty("Wide", u"\U0001F600"), nullptr);
    ASSERT_EQ(bag.setInt64Property("Size", -5000000000LL), nullptr);
    ASSERT_EQ(bag.setDoubleProperty("Level", 1.0 / 3.0), nullptr);
    XmlRpcValue nested = XmlRpcValue::adopt(xmlrpc_build_value(env.get(), "({s:i})", "n", 1));
    ASSERT_EQ(bag.setProperty("Nested", nested.get()), nullptr);

    RPCInterface copy(bag);
    XmlRpcValue original;
    XmlRpcValue copied;
    ASSERT_EQ(bag.getStruct(original), nullptr);
    ASSERT_EQ(copy.getStruct(copied), nullptr);
    EXPECT_NE(original.get(), copied.get());

    int count = 0;
    int copyCount = 0;
    bag.getPropertyCount(count);
    copy.getPropertyCount(copyCount);
    ASSERT_EQ(count, copyCount);
    for (int i = 0; i < count; ++i) {
        std::string key;
        std::string copyKey;
        xmlrpc_type type = XMLRPC_TYPE_DEAD;
        xmlrpc_type copyType = XMLRPC_TYPE_DEAD;
        bag.getRawKeyAt(i, key);
        copy.getRawKeyAt(i, copyKey);
        bag.getTypeAt(i, type);
        copy.getTypeAt(i, copyType);
        EXPECT_EQ(key, copyKey);
        EXPECT_EQ(type, copyType);
    }
    EXPECT_EQ(memberBytes(copy, "Raw"), "a\x01\rb\n");
    EXPECT_EQ(memberBytes(copy, "Cr"), "line\rend");
    EXPECT_EQ(memberBytes(copy, "Wide"), memberBytes(bag, "Wide"));
    std::u16string text;
    vestrel::DateTime date;
    std::int64_t size = 0;
    double level = 0;
    EXPECT_EQ(copy.getStringProperty("Big", text), nullptr);
    EXPECT_EQ(text, big);
    EXPECT_EQ(copy.getStringProperty("Wide", text), nullptr);
    EXPECT_EQ(text, u"\U0001F600");
    EXPECT_EQ(copy.getDateProperty("Early", date), nullptr);
    EXPECT_EQ(date, early);
    EXPECT_EQ(copy.getDateProperty("Late", date), nullptr);
    EXPECT_EQ(date, late);
    EXPECT_EQ(copy.getInt64Property("Size", size), nullptr);
    EXPECT_EQ(size, -5000000000LL);
    EXPECT_EQ(copy.getDoubleProperty("Level", level), nullptr);
    EXPECT_EQ(level, 1.0 / 3.0);

    // Changing the copy leaves the original alone.
    ASSERT_EQ(copy.setStringProperty("Cr", u"changed"), nullptr);
    EXPECT_EQ(memberBytes(bag, "Cr"), "line\rend");
}

// What goes into a struct must come back from the wire: a peer parses what
// the library serialises.
TEST_F(PropertyBag, EveryStoredStringSurvivesSerialisingAndParsing) {
    const std::u16string texts[] = {u"a\u0001b\u001f", u"\U0001F600", u"x\ufdd0\U0010FFFF",
                                    u"\ufffe\uffff", u"tab\tand\nline"};
    for (const std::u16string& text : texts) {
        ASSERT_EQ(bag.setStringProperty("Text", text), nullptr);
        XmlRpcValue strct;
        ASSERT_EQ(bag.getStruct(strct), nullptr);
        const std::string xml = serialised(strct.get(), true);
        XmlRpcEnv env;
        XmlRpcValue parsed =
            XmlRpcValue::adopt(xmlrpc_parse_response(env.get(), xml.data(), xml.size()));
        ASSERT_FALSE(env.faultOccurred()) << env.get()->fault_string;
        RPCInterface back;
        ASSERT_EQ(back.setStruct(parsed.get()), nullptr);
        EXPECT_EQ(memberBytes(back, "Text"), memberBytes(bag, "Text"));
    }
}

TEST_F(PropertyBag, CrIsWrittenAsCharacterReference) {
    ASSERT_EQ(bag.setStringProperty("Text", u"a\rb"), nullptr);
    XmlRpcValue strct;
    ASSERT_EQ(bag.getStruct(strct), nullptr);
    const std::string xml = serialised(strct.get(), false);
    EXPECT_NE(xml.find("a&#x0d;b"), std::string::npos) << xml;
}

TEST(PropertyBagText, EndsWith) {
    EXPECT_TRUE(endsWith("Size:long", ":long"));
    EXPECT_FALSE(endsWith(":lon", ":long"));
    EXPECT_TRUE(endsWith("x", ""));
}

} // namespace
} // namespace orvane
