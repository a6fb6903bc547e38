#pragma once

#include "orvane/mailweir/Logger.h"
#include "vestrel/BaseErrorReporter.h"

#include <string>

namespace orvane {

// The process-wide reporter the crawler's errors go to: each reported error
// becomes one block of text on its category at level error, its causes
// after it, each error written once.
class LogErrorReporter : public vestrel::BaseErrorReporter {
public:
    explicit LogErrorReporter(std::string category);
    bool report(vestrel::BaseError* error) override;

    // The block written for one error.
    static std::u16string blockOf(vestrel::BaseError* error);

private:
    Logger logger_;
};

} // namespace orvane
