#pragma once

// The crawler's two error classes. Both are raised from a catalogue
// definition, carry the package "vestrel.com.orvane.OutlookAgent", and, like
// every error, hand their one reference to the calling thread's release
// pool when made.

#include "orvane/mailweir/CrawlerErrorCatalogue.h"

#include <cstdint>
#include <string>
#include <vestrel/LocalizedError.h>

namespace orvane {

inline constexpr std::u16string_view kOutlookAgentPackage = u"vestrel.com.orvane.OutlookAgent";

// A failure of the crawler's own logic.
class MailweirError : public vestrel::LocalizedError {
public:
    explicit MailweirError(const CrawlerErrorDefinition& definition);
};

// A failure of a mail-store call: its result code and the object it was
// made on travel as the parameters "MapiErrorCode", "MapiObjectName",
// "FILE" and "LINE", in this order.
class MAPIError : public vestrel::LocalizedError {
public:
    MAPIError(std::int32_t code, const CrawlerErrorDefinition& definition,
              std::u16string objectName, const char* sourceFile, int line);

    std::int32_t hresult;
};

// A MAPIError raised where this is called from. The compiler's built-ins
// stand in for std::source_location, which clang 14 (the fuzz build's
// compiler and clang-tidy's) cannot give with this standard library.
MAPIError* newMAPIError(std::int32_t hresult, const CrawlerErrorDefinition& definition,
                        std::u16string objectName, const char* sourceFile = __builtin_FILE(),
                        int line = __builtin_LINE());

} // namespace orvane
