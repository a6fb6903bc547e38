#pragma once

// Log lines of the crawler and its bridge go to the data server's logging
// categories (org.apache.log4j.Category), whose configuration decides where
// they end up.

#include "orvane/jni/adapters/JavaAdapter.h"

#include <mutex>
#include <string>
#include <string_view>

namespace orvane {

// One Java logging category. Building it makes no Java call, so categories
// can be made while the library loads; the first line looks the category up.
// A lookup that failed is not tried again and later lines are dropped: no
// call is made with a missing class, category or method. A Java exception
// while a line is written leaves the call as a thrown vestrel::BaseError*.
class JCategory : public JavaAdapter {
public:
    explicit JCategory(std::string name);

    void debug(std::string_view text);
    void warn(std::string_view text);
    void debug(std::u16string_view text);
    void info(std::u16string_view text);
    void warn(std::u16string_view text);
    void error(std::u16string_view text);

    const std::string& name() const { return name_; }

protected:
    void init() override;

private:
    enum class State { unready, ready, failed };

    // True when the category can be written to.
    bool ensureCategory();
    void write(jmethodID level, jstring text);
    void writeNarrow(jmethodID level, std::string_view text);
    void writeWide(jmethodID level, std::u16string_view text);

    std::string name_;
    std::mutex lookupLock_;
    State state_ = State::unready;
    jmethodID debugId = nullptr;
    jmethodID infoId = nullptr;
    jmethodID warnId = nullptr;
    jmethodID errorId = nullptr;
    jmethodID fatalId = nullptr;
};

// Sends every crawler Logger line to the Java category of its name (one
// JCategory per name, made on first use). Each line is written inside a
// ScopedAttach, so a thread the VM has not seen (the store's notification
// thread) keeps its references for the whole line. A line that cannot be
// written is dropped: logging never changes what the crawler does.
void installJavaLogSink();
// The category the sink writes a name to (made on first use; lives until
// the library is unloaded).
JCategory& javaCategory(const std::string& name);

} // namespace orvane
