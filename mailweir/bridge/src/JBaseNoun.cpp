#include "orvane/bridge/JBaseNoun.h"

#include "orvane/jni/adapters/JHashMap.h"
#include "orvane/jni/adapters/JHashtable.h"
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

} // namespace

JBaseNoun::JBaseNoun(const BaseNoun& noun) {
    JBaseNoun::init();
    JavaLocalRef<jclass> factory(env().FindClass("com/vestrel/orvane/nouns/NounFactory"));
    jmethodID fromHashtable =
        env().GetStaticMethodID(factory.get(), "fromHashtable",
                                "(Ljava/util/Hashtable;)Lcom/vestrel/orvane/nouns/BaseNoun;");
    JHashtable table;
    for (int i = 0; i < noun.getPropertyCount(); ++i) {
        std::string key = noun.getPropertyKeyAt(i);
        switch (noun.getPropertyTypeAt(i)) {
        case kNounPropertyInteger:
            table.put(key, noun.getInt64Property(key.c_str()));
            break;
        case kNounPropertyBoolean:
            table.put(key, noun.getBoolProperty(key.c_str()));
            break;
        case kNounPropertyString:
            table.put(key, noun.getStringProperty(key.c_str()));
            break;
        case kNounPropertyDate:
            table.put(key, noun.getDateProperty(key.c_str()));
            break;
        default:
            break;
        }
    }
    holdNewObject(env().CallStaticObjectMethod(factory.get(), fromHashtable, table.getObject()));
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
