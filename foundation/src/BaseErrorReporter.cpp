#include "vestrel/BaseErrorReporter.h"

#include "vestrel/BaseError.h"

#include <atomic>

namespace vestrel {

namespace {
std::atomic<BaseErrorReporter*> globalReporter{nullptr};
} // namespace

bool BaseErrorReporter::report(BaseError* error) {
    error->setReported(true);
    return true;
}

void setErrorReporter(BaseErrorReporter* reporter) {
    globalReporter.store(reporter);
}

BaseErrorReporter* getErrorReporter() {
    return globalReporter.load();
}

} // namespace vestrel
