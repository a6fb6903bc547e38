#include "BridgeTest.h"
#include "orvane/bridge/JBaseNoun.h"
#include "orvane/jni/adapters/JValues.h"
#include "orvane/jni/adapters/JVector.h"
#include "orvane/jni/adapters/JniErrors.h"
#include "orvane/model/Message.h"
#include "vestrel/Ref.h"
#include "vestrel/TextEncoding.h"

namespace orvane {
namespace {

using jnitesting::LocalRef;

class BridgeAdaptersTest : public BridgeTest {
protected:
    LocalRef<jobject> box(const char* className, const char* signature, jvalue value) {
        auto type = findClass(className);
        jmethodID make = env()->GetStaticMethodID(type.get(), "valueOf", signature);
        LocalRef<jobject> made(env(), env()->CallStaticObjectMethodA(type.get(), make, &value));
        failedCall("valueOf");
        return made;
    }

    LocalRef<jobject> javaDate(int year, int month, int day, int hour, int minute, int second) {
        auto type = findClass("java/util/Date");
        jmethodID make = env()->GetMethodID(type.get(), "<init>", "(IIIIII)V");
        LocalRef<jobject> made(env(), env()->NewObject(type.get(), make, year - 1900, month - 1,
                                                       day, hour, minute, second));
        failedCall("Date");
        return made;
    }
};

TEST_F(BridgeAdaptersTest, JavaValuesBecomeNativeValuesOfTheirKind) {
    jvalue v{};
    struct Case {
        const char* what;
        LocalRef<jobject> object;
        std::int32_t kind;
        std::u16string text;
    };
    std::vector<Case> cases;
    v.i = -7;
    cases.push_back({"Integer keeps its sign",
                     box("java/lang/Integer", "(I)Ljava/lang/Integer;", v),
                     vestrel::PropertyValue::kInt64, u"-7"});
    v.j = 5000000000LL;
    cases.push_back({"Long", box("java/lang/Long", "(J)Ljava/lang/Long;", v),
                     vestrel::PropertyValue::kInt64, u"5000000000"});
    v.z = JNI_TRUE;
    cases.push_back({"Boolean", box("java/lang/Boolean", "(Z)Ljava/lang/Boolean;", v),
                     vestrel::PropertyValue::kBool, u"true"});
    v.d = 0.5;
    cases.push_back({"Double", box("java/lang/Double", "(D)Ljava/lang/Double;", v),
                     vestrel::PropertyValue::kDouble, u""});
    cases.push_back(
        {"String beyond Latin-1",
         LocalRef<jobject>(env(), javaString(std::u16string(u"\u65e5\U0001F600")).release()),
         vestrel::PropertyValue::kString, u"\u65e5\U0001F600"});
    cases.push_back({"Date", javaDate(2024, 1, 15, 14, 30, 15), vestrel::PropertyValue::kDate,
                     u"20240115T14:30:15"});
    cases.push_back({"null", LocalRef<jobject>(), vestrel::PropertyValue::kNone, u"n/a"});
    for (auto& c : cases) {
        vestrel::PropertyValue value;
        value.setString(u"before");
        EXPECT_EQ(toPropertyValue(c.object.get(), value), nullptr) << c.what;
        EXPECT_EQ(value.getKind(), c.kind) << c.what;
        if (!c.text.empty()) {
            EXPECT_EQ(value.valueText(), c.text) << c.what;
        }
    }
    EXPECT_EQ(vestrel::PropertyValue().getKind(), vestrel::PropertyValue::kNone);
}

TEST_F(BridgeAdaptersTest, OtherJavaClassesAreInvalidPropertiesAndLeaveTheValue) {
    jvalue v{};
    v.f = 1.5f;
    auto aFloat = box("java/lang/Float", "(F)Ljava/lang/Float;", v);
    v.s = 3;
    auto aShort = box("java/lang/Short", "(S)Ljava/lang/Short;", v);
    v.c = u'x';
    auto aChar = box("java/lang/Character", "(C)Ljava/lang/Character;", v);
    auto aVector = newObject("java/util/Vector");
    for (jobject object : {aFloat.get(), aShort.get(), aChar.get(), aVector.get()}) {
        vestrel::PropertyValue value;
        value.setString(u"kept");
        vestrel::BaseError* error = toPropertyValue(object, value);
        ASSERT_NE(error, nullptr) << className(object);
        EXPECT_EQ(error->getId(), u"Invalid Property");
        EXPECT_EQ(error->getPackage(), u"com.vestrel.orvane.VovavAroziJNIProxy");
        EXPECT_EQ(value.getString(), u"kept");
    }
}

TEST_F(BridgeAdaptersTest, NativeValuesRoundTripThroughJava) {
    struct Case {
        vestrel::PropertyValue value;
        const char* javaClass;
    };
    std::vector<Case> cases(5);
    cases[0].value.setBool(true);
    cases[0].javaClass = "java.lang.Boolean";
    cases[1].value.setInt64(42); // always a Long, never an Integer
    cases[1].javaClass = "java.lang.Long";
    cases[2].value.setDouble(-2.25);
    cases[2].javaClass = "java.lang.Double";
    cases[3].value.setString(u"\u00e9t\u00e9 \u65e5");
    cases[3].javaClass = "java.lang.String";
    cases[4].value.setDate(vestrel::DateTime(2024, 1, 31, 23, 59, 58));
    cases[4].javaClass = "java.util.Date";
    for (const auto& c : cases) {
        jobject object = nullptr;
        ASSERT_EQ(toJavaValue(c.value, object), nullptr) << c.javaClass;
        LocalRef<jobject> held(env(), object);
        EXPECT_EQ(className(object), c.javaClass);
        vestrel::PropertyValue back;
        ASSERT_EQ(toPropertyValue(object, back), nullptr) << c.javaClass;
        EXPECT_EQ(back.valueText(), c.value.valueText()) << c.javaClass;
    }
    jobject none = nullptr;
    vestrel::BaseError* error = toJavaValue(vestrel::PropertyValue(), none);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"Invalid Property");
    EXPECT_EQ(none, nullptr);
}

TEST_F(BridgeAdaptersTest, CalendarMonthsCountFromZero) {
    JDate date(vestrel::DateTime(2024, 1, 15, 14, 30, 15));
    EXPECT_EQ(callInt(date.getObject(), "getMonth", "()I"), 0);
    auto fromJava = javaDate(2023, 12, 1, 14, 30, 15);
    EXPECT_EQ(JDate(WrapObject{fromJava.get()}).toDateTime(),
              vestrel::DateTime(2023, 12, 1, 14, 30, 15));
}

TEST_F(BridgeAdaptersTest, NounsTravelWithoutTheirDoubles) {
    auto message = vestrel::Ref<Message>::adopt(new Message);
    message->setURL(u"outlook:/00AB");
    message->setName(u"Caf\u00e9 plans");
    message->setInt64Property("Size", -12);
    message->setBoolProperty("Read", true);
    message->setDateProperty("Date", vestrel::DateTime(2024, 3, 2, 9, 0, 1));
    message->setDoubleProperty("Score", 0.75);

    JBaseNoun javaNoun(*message);
    EXPECT_EQ(className(javaNoun.getObject()), "com.vestrel.orvane.nouns.MailMessage");
    auto properties = javaNoun.getProperties();
    ASSERT_TRUE(properties);
    LocalRef<jobject> score(env(), properties->get("Score"));
    EXPECT_FALSE(score);

    BaseNoun* back = toNativeNoun(javaNoun.getObject());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isMessage());
    EXPECT_EQ(back->getURL(), u"outlook:/00AB");
    EXPECT_EQ(back->getName(), u"Caf\u00e9 plans");
    EXPECT_EQ(back->getInt64Property("Size"), -12);
    EXPECT_TRUE(back->getBoolProperty("Read"));
    EXPECT_EQ(back->getDateProperty("Date"), vestrel::DateTime(2024, 3, 2, 9, 0, 1));
    EXPECT_FALSE(back->hasProperty("Score"));
}

TEST_F(BridgeAdaptersTest, AJavaNounNeedsAStringTypeAndLosesItsDoubles) {
    auto table = newObject("java/util/Hashtable");
    jmethodID put =
        methodOf(table.get(), "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    auto putEntry = [&](const char* key, jobject value) {
        auto name = javaString(std::string(key));
        LocalRef<jobject> old(env(), env()->CallObjectMethod(table.get(), put, name.get(), value));
        failedCall("put");
    };
    jvalue v{};
    v.d = 2.5;
    auto aDouble = box("java/lang/Double", "(D)Ljava/lang/Double;", v);
    v.i = -3;
    auto anInteger = box("java/lang/Integer", "(I)Ljava/lang/Integer;", v);
    auto url = javaString(std::string("smtp:a%40b.example"));
    putEntry("Weight", aDouble.get());
    putEntry("Count", anInteger.get());
    putEntry("URL", url.get());

    auto factory = findClass("com/vestrel/orvane/nouns/NounFactory");
    jmethodID fromHashtable =
        env()->GetStaticMethodID(factory.get(), "fromHashtable",
                                 "(Ljava/util/Hashtable;)Lcom/vestrel/orvane/nouns/BaseNoun;");
    LocalRef<jobject> untyped(
        env(), env()->CallStaticObjectMethod(factory.get(), fromHashtable, table.get()));
    ASSERT_FALSE(failedCall("fromHashtable"));
    EXPECT_EQ(toNativeNoun(untyped.get()), nullptr);

    auto type = javaString(std::string("com.vestrel.orvane.nouns.Person"));
    putEntry("Type", type.get());
    LocalRef<jobject> person(
        env(), env()->CallStaticObjectMethod(factory.get(), fromHashtable, table.get()));
    ASSERT_FALSE(failedCall("fromHashtable"));
    BaseNoun* native = toNativeNoun(person.get());
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->isPerson());
    EXPECT_EQ(native->getInt64Property("Count"), -3);
    EXPECT_EQ(native->getURL(), u"smtp:a%40b.example");
    EXPECT_FALSE(native->hasProperty("Weight"));
}

TEST_F(BridgeAdaptersTest, VectorTextIsWidenedByteByByte) {
    JVector vector;
    vector.addElement(javaString(std::u16string(u"caf\u00e9")).get());
    vector.addElement(javaString(std::u16string(u"agent:plain")).get());
    ASSERT_EQ(vector.size(), 2);
    // Each UTF-8 byte of the accented letter becomes a unit of its own.
    EXPECT_EQ(vector.stringAt(0), vestrel::fromNarrow("caf\xc3\xa9", vestrel::kEncodingAscii));
    EXPECT_EQ(vector.stringAt(0).size(), 5u);
    EXPECT_EQ(vector.stringAt(1), u"agent:plain");
}

} // namespace
} // namespace orvane
