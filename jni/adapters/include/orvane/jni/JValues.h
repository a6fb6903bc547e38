#pragma once

// Adapters of the Java value classes that carry native values into Java.

#include "orvane/jni/JavaAdapter.h"
#include "orvane/jni/JavaLocalRef.h"
#include "vestrel/DateTime.h"

#include <cstdint>

namespace orvane {

// java.lang.Boolean
class JBoolean : public JavaAdapter {
public:
    explicit JBoolean(bool value);
    bool booleanValue();

protected:
    void init() override;

private:
    jmethodID booleanValueId = nullptr;
};

// java.lang.Long
class JLong : public JavaAdapter {
public:
    explicit JLong(std::int64_t value);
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
