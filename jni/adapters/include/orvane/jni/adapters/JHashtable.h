#pragma once

#include "orvane/jni/adapters/JavaAdapter.h"
#include "vestrel/DateTime.h"
#include "vestrel/ValueList.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// A new java.util.Hashtable. Keys are narrow text made into Java Strings;
// numbers, flags and dates go in as Long, Boolean, Double and Date objects.
class JHashtable : public JavaAdapter {
public:
    JHashtable();
    // A new table with one entry per value of the list (see putAll).
    explicit JHashtable(const vestrel::ValueList& values);

    void put(std::string_view key, bool value);
    void put(std::string_view key, std::int64_t value);
    void put(std::string_view key, double value);
    void put(std::string_view key, const std::u16string& value);
    void put(std::string_view key, const vestrel::DateTime& value);

    // Puts every value in list order under its name made 7-bit ASCII ('?' for
    // any other character); values of no type are left out, and a name that
    // comes twice ends with the later value.
    void putAll(const vestrel::ValueList& values);

protected:
    void init() override;

private:
    jmethodID putId = nullptr;

    void putObject(std::string_view key, jobject value);
};

} // namespace orvane
