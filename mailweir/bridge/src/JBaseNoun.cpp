#include "orvane/bridge/JBaseNoun.h"

#include "orvane/jni/adapters/JHashMap.h"
#include "orvane/jni/adapters/JValues.h"
#include "orvane/jni/adapters/JavaLocalRef.h"
#include "orvane/model/NounPrototypeRegistry.h"
#include "vestrel/BaseError.h"
#include "vestrel/TextEncoding.h"

#include <cstring>

namespace orvane {
namespace {

// The UTF-8 bytes of a Java String as GetStringUTFChars gives them.
std::string utfBytes(jstring text) {
    auto& env = JavaAdapter::env();
    const char* bytes = env.GetStringUTFChars(text, nullptr);
    std::string result(bytes);
    env.ReleaseStringUTFChars(text, bytes);
    return result;
}

std::u16string utf16(jstring text) {
    auto& env = JavaAdapter::env();
    const jchar* chars = env.GetStringChars(text, nullptr);
    std::u16string result(reinterpret_cast<const char16_t*>(chars),
                          static_cast<std::size_t>(env.GetStringLength(text)));
    env.ReleaseStringChars(text, chars);
    return result;
}

constexpr const char* kLong = "java/lang/Long";
constexpr const char* kBoolean = "java/lang/Boolean";
constexpr const char* kCalendar = "java/util/Calendar";
constexpr const char* kHashtable = "java/util/Hashtable";
constexpr const char* kFactory = "com/vestrel/orvane/nouns/NounFactory";

// A Java value of the noun's property, as a new local reference; null for a
// type that is not carried.
jobject javaValue(const BaseNoun& noun, const std::string& key, NounPropertyType type) {
    auto& env = JavaAdapter::env();
    switch (type) {
    case kNounPropertyInteger:
        return env.CallStaticObjectMethod(
            JavaAdapter::sharedClass(kLong),
            JavaAdapter::sharedStaticMethodId(kLong, "valueOf", "(J)Ljava/lang/Long;"),
            static_cast<jlong>(noun.getInt64Property(key.c_str())));
    case kNounPropertyBoolean:
        return env.CallStaticObjectMethod(
            JavaAdapter::sharedClass(kBoolean),
            JavaAdapter::sharedStaticMethodId(kBoolean, "valueOf", "(Z)Ljava/lang/Boolean;"),
            static_cast<jboolean>(noun.getBoolProperty(key.c_str()) ? JNI_TRUE : JNI_FALSE));
    case kNounPropertyString: {
        std::u16string text = noun.getStringProperty(key.c_str());
        return env.NewString(reinterpret_cast<const jchar*>(text.data()),
                             static_cast<jsize>(text.size()));
    }
    case kNounPropertyDate: {
        // As JDate makes it: the calendar's months count from zero.
        vestrel::DateTime date = noun.getDateProperty(key.c_str());
        JavaLocalRef<jobject> calendar(env.CallStaticObjectMethod(
            JavaAdapter::sharedClass(kCalendar),
            JavaAdapter::sharedStaticMethodId(kCalendar, "getInstance", "()Ljava/util/Calendar;")));
        env.CallVoidMethod(calendar.get(),
                           JavaAdapter::sharedMethodId(kCalendar, "set", "(IIIIII)V"), date.year,
                           date.month - 1, date.day, date.hour, date.minute, date.second);
        return env.CallObjectMethod(
            calendar.get(),
            JavaAdapter::sharedMethodId(kCalendar, "getTime", "()Ljava/util/Date;"));
    }
    default:
        return nullptr;
    }
}

} // namespace

JBaseNoun::JBaseNoun(const BaseNoun& noun) {
    JBaseNoun::init();
    auto& env = JavaAdapter::env();
    const jmethodID put = sharedMethodId(
        kHashtable, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    JavaLocalRef<jobject> table(
        env.NewObject(sharedClass(kHashtable), sharedMethodId(kHashtable, "<init>", "()V")));
    for (int i = 0; i < noun.getPropertyCount(); ++i) {
        std::string key = noun.getPropertyKeyAt(i);
        JavaLocalRef<jobject> value(javaValue(noun, key, noun.getPropertyTypeAt(i)));
        if (value.get() == nullptr) {
            continue;
        }
        JavaLocalRef<jstring> name(env.NewStringUTF(key.c_str()));
        JavaLocalRef<jobject> previous(
            env.CallObjectMethod(table.get(), put, name.get(), value.get()));
    }
    holdNewObject(env.CallStaticObjectMethod(
        sharedClass(kFactory),
        sharedStaticMethodId(kFactory, "fromHashtable",
                             "(Ljava/util/Hashtable;)Lcom/vestrel/orvane/nouns/BaseNoun;"),
        table.get()));
}

JBaseNoun::JBaseNoun(WrapObject wrapped) {
    JBaseNoun::init();
    holdObject(wrapped.object);
}

JBaseNoun::JBaseNoun(ClassOnly) {
    JBaseNoun::init();
}

void JBaseNoun::init() {
    lookUpClass("com/vestrel/orvane/nouns/BaseNoun");
    getPropertiesId = methodId("getProperties", "()Ljava/util/HashMap;");
}

std::unique_ptr<JHashMap> JBaseNoun::getProperties() {
    JavaLocalRef<jobject> map(env().CallObjectMethod(javaObject, getPropertiesId));
    if (map.get() == nullptr) {
        return nullptr;
    }
    return std::make_unique<JHashMap>(WrapObject{map.get()});
}

BaseNoun* toNativeNoun(jobject javaNoun) {
    auto& env = JavaAdapter::env();
    JBoolean booleans{ClassOnly{}};
    JInteger integers{ClassOnly{}};
    JLong longs{ClassOnly{}};
    JDate dates{ClassOnly{}};
    JavaLocalRef<jclass> strings(env.FindClass("java/lang/String"));
    auto is = [&](jobject value, jclass type) { return env.IsInstanceOf(value, type) == JNI_TRUE; };

    JBaseNoun noun{WrapObject{javaNoun}};
    auto map = noun.getProperties();
    if (!map) {
        return nullptr;
    }
    auto keys = map->keySet();
    if (!keys) {
        return nullptr;
    }
    JavaLocalRef<jobject> type(map->get("Type"));
    if (type.get() == nullptr || !is(type.get(), strings.get())) {
        return nullptr;
    }
    std::u16string typeText;
    vestrel::assignCString(typeText, utfBytes(static_cast<jstring>(type.get())).c_str(),
                           vestrel::kEncodingAscii);
    BaseNoun* result = nullptr;
    if (NounPrototypeRegistry::instance()->createNoun(typeText, result) != nullptr ||
        result == nullptr) {
        return nullptr;
    }
    auto iterator = keys->iterator();
    while (iterator && iterator->hasNext()) {
        JavaLocalRef<jobject> key(iterator->next());
        if (key.get() == nullptr || !is(key.get(), strings.get())) {
            continue;
        }
        std::string name = utfBytes(static_cast<jstring>(key.get()));
        if (name == "Type") {
            continue;
        }
        JavaLocalRef<jobject> value(map->get(key.get()));
        if (value.get() == nullptr) {
            continue;
        }
        if (is(value.get(), strings.get())) {
            result->setStringProperty(name.c_str(), utf16(static_cast<jstring>(value.get())));
        } else if (is(value.get(), booleans.getClass())) {
            result->setBoolProperty(name.c_str(), JBoolean(WrapObject{value.get()}).booleanValue());
        } else if (is(value.get(), integers.getClass())) {
            result->setInt64Property(name.c_str(), JInteger(WrapObject{value.get()}).intValue());
        } else if (is(value.get(), longs.getClass())) {
            result->setInt64Property(name.c_str(), JLong(WrapObject{value.get()}).longValue());
        } else if (is(value.get(), dates.getClass())) {
            result->setDateProperty(name.c_str(), JDate(WrapObject{value.get()}).toDateTime());
        }
    }
    return result;
}

} // namespace orvane
