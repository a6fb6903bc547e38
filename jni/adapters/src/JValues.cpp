#include "orvane/jni/adapters/JValues.h"

#include "orvane/jni/adapters/JavaLocalRef.h"
#include "vestrel/BaseError.h"

namespace orvane {
namespace {

// java.util.Calendar field numbers.
constexpr jint kYear = 1;
constexpr jint kMonth = 2;
constexpr jint kDayOfMonth = 5;
constexpr jint kHourOfDay = 11;
constexpr jint kMinute = 12;
constexpr jint kSecond = 13;

} // namespace

JBoolean::JBoolean(bool value) {
    JBoolean::init();
    holdNewObject(env().NewObject(javaClass, methodId("<init>", "(Z)V"),
                                  static_cast<jboolean>(value ? JNI_TRUE : JNI_FALSE)));
}

void JBoolean::init() {
    lookUpClass("java/lang/Boolean");
    booleanValueId = methodId("booleanValue", "()Z");
}

JBoolean::JBoolean(WrapObject wrapped) {
    JBoolean::init();
    holdObject(wrapped.object);
}

JBoolean::JBoolean(ClassOnly) {
    JBoolean::init();
}

bool JBoolean::booleanValue() {
    return env().CallBooleanMethod(javaObject, booleanValueId) == JNI_TRUE;
}

JInteger::JInteger(WrapObject wrapped) {
    JInteger::init();
    holdObject(wrapped.object);
}

JInteger::JInteger(ClassOnly) {
    JInteger::init();
}

void JInteger::init() {
    lookUpClass("java/lang/Integer");
    intValueId = methodId("intValue", "()I");
}

std::int32_t JInteger::intValue() {
    return env().CallIntMethod(javaObject, intValueId);
}

JLong::JLong(std::int64_t value) {
    JLong::init();
    holdNewObject(
        env().NewObject(javaClass, methodId("<init>", "(J)V"), static_cast<jlong>(value)));
}

void JLong::init() {
    lookUpClass("java/lang/Long");
    longValueId = methodId("longValue", "()J");
}

JLong::JLong(WrapObject wrapped) {
    JLong::init();
    holdObject(wrapped.object);
}

JLong::JLong(ClassOnly) {
    JLong::init();
}

std::int64_t JLong::longValue() {
    return env().CallLongMethod(javaObject, longValueId);
}

JDouble::JDouble(double value) {
    JDouble::init();
    holdNewObject(
        env().NewObject(javaClass, methodId("<init>", "(D)V"), static_cast<jdouble>(value)));
}

void JDouble::init() {
    lookUpClass("java/lang/Double");
    doubleValueId = methodId("doubleValue", "()D");
}

JDouble::JDouble(WrapObject wrapped) {
    JDouble::init();
    holdObject(wrapped.object);
}

double JDouble::doubleValue() {
    return env().CallDoubleMethod(javaObject, doubleValueId);
}

JDate::JDate(const vestrel::DateTime& value) {
    JDate::init();
    JavaLocalRef<jobject> calendar(newCalendar());
    env().CallVoidMethod(calendar.get(), setId, value.year, value.month - 1, value.day, value.hour,
                         value.minute, value.second);
    holdNewObject(env().CallObjectMethod(calendar.get(), getTimeId));
}

JDate::JDate(WrapObject wrapped) {
    JDate::init();
    holdObject(wrapped.object);
}

JDate::JDate(ClassOnly) {
    JDate::init();
}

void JDate::init() {
    lookUpClass("java/util/Date");
    JavaLocalRef<jclass> calendar(env().FindClass("java/util/Calendar"));
    calendarClass.hold(calendar.get());
    getInstanceId =
        env().GetStaticMethodID(calendarClass.get(), "getInstance", "()Ljava/util/Calendar;");
    setId = env().GetMethodID(calendarClass.get(), "set", "(IIIIII)V");
    getTimeId = env().GetMethodID(calendarClass.get(), "getTime", "()Ljava/util/Date;");
    setTimeId = env().GetMethodID(calendarClass.get(), "setTime", "(Ljava/util/Date;)V");
    getId = env().GetMethodID(calendarClass.get(), "get", "(I)I");
}

jobject JDate::newCalendar() {
    return env().CallStaticObjectMethod(calendarClass.get(), getInstanceId);
}

vestrel::DateTime JDate::toDateTime() {
    JavaLocalRef<jobject> calendar(newCalendar());
    env().CallVoidMethod(calendar.get(), setTimeId, javaObject);
    auto field = [&](jint number) { return env().CallIntMethod(calendar.get(), getId, number); };
    vestrel::DateTime result;
    result.year = field(kYear);
    result.month = field(kMonth) + 1;
    result.day = field(kDayOfMonth);
    result.hour = field(kHourOfDay);
    result.minute = field(kMinute);
    result.second = field(kSecond);
    return result;
}

} // namespace orvane
