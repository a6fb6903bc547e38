#pragma once

// Adapters of the Java value classes that carry native values into Java and
// back. Each can make a new object from a native value, hold a given object,
// or hold only its class (for instanceof tests).

#include "orvane/jni/adapters/JavaAdapter.h"
#include "orvane/jni/adapters/JavaLocalRef.h"
#include "vestrel/DateTime.h"

#include <cstdint>

namespace orvane {

// java.lang.Boolean
class JBoolean : public JavaAdapter {
public:
    explicit JBoolean(bool value);
    explicit JBoolean(WrapObject wrapped);
    explicit JBoolean(ClassOnly);
    bool booleanValue();

protected:
    void init() override;

private:
    jmethodID booleanValueId = nullptr;
};

// java.lang.Integer
class JInteger : public JavaAdapter {
public:
    explicit JInteger(WrapObject wrapped);
    explicit JInteger(ClassOnly);
    std::int32_t intValue();

protected:
    void init() override;

private:
    jmethodID intValueId = nullptr;
};

// java.lang.Long
class JLong : public JavaAdapter {
public:
    explicit JLong(std::int64_t value);
    explicit JLong(WrapObject wrapped);
    explicit JLong(ClassOnly);
    std::int64_t longValue();

protected:
    void init() override;

private:
    jmethodID longValueId = nullptr;
};

// java.lang.Double
class JDouble : public JavaAdapter {
public:
    explicit JDouble(double value);
    explicit JDouble(WrapObject wrapped);
    double doubleValue();

protected:
    void init() override;

private:
    jmethodID doubleValueId = nullptr;
};

// java.util.Date, made through java.util.Calendar in the VM's default time
// zone; the calendar fields a DateTime lacks keep what getInstance gave them.
class JDate : public JavaAdapter {
public:
    explicit JDate(const vestrel::DateTime& value);
    explicit JDate(WrapObject wrapped);
    explicit JDate(ClassOnly);
    vestrel::DateTime toDateTime();

protected:
    void init() override;

private:
    JavaGlobalRef<jclass> calendarClass;
    jmethodID getInstanceId = nullptr;
    jmethodID setId = nullptr;
    jmethodID getTimeId = nullptr;
    jmethodID setTimeId = nullptr;
    jmethodID getId = nullptr;

    jobject newCalendar();
};

} // namespace orvane
