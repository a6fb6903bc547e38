#include "orvane/mailweir/MailweirError.h"

#include <vestrel/NumberText.h>
#include <vestrel/TextEncoding.h>

namespace orvane {

namespace {

void raiseFrom(vestrel::LocalizedError& error, const CrawlerErrorDefinition& definition) {
    error.setDefaultText(std::u16string(definition.defaultText));
    error.setSeverity(definition.severity);
}

} // namespace

MailweirError::MailweirError(const CrawlerErrorDefinition& definition)
    : LocalizedError(std::u16string(kOutlookAgentPackage), std::u16string(definition.id)) {
    raiseFrom(*this, definition);
}

MAPIError::MAPIError(std::int32_t code, const CrawlerErrorDefinition& definition,
                     std::u16string objectName, const char* sourceFile, int line)
    : LocalizedError(std::u16string(kOutlookAgentPackage), std::u16string(definition.id)),
      hresult(code) {
    raiseFrom(*this, definition);
    addParameter(u"MapiErrorCode", vestrel::wideFromInt64(static_cast<std::int64_t>(code)));
    addParameter(u"MapiObjectName", std::move(objectName));
    addParameter(u"FILE", vestrel::wideFromNarrow(sourceFile, vestrel::kEncodingUtf8));
    addParameter(u"LINE", vestrel::wideFromInt64(line));
}

MAPIError* newMAPIError(std::int32_t hresult, const CrawlerErrorDefinition& definition,
                        std::u16string objectName, const char* sourceFile, int line) {
    return new MAPIError(hresult, definition, std::move(objectName), sourceFile, line);
}

} // namespace orvane
