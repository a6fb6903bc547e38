#include "orvane/mailweir/DesktopProgramError.h"

#include <orvane/platform/mapi/MapiTypes.h>
#include <orvane/platform/shell/OpenFailure.h>
#include <orvane/platform/shell/TypeOpener.h>
#include <utility>
#include <vestrel/LocalizedError.h>

namespace orvane {

namespace {

constexpr std::u16string_view kShowsCards = u"shows contact cards";

std::u16string wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

} // namespace

MailweirError* noDesktopProgram(std::u16string does, std::u16string program) {
    auto* error = new MailweirError(errNoDesktopProgram);
    error->addParameter(u"does", std::move(does));
    error->addParameter(u"program", std::move(program));
    return error;
}

MailweirError* noDesktopProgramForType(std::u16string does, std::u16string type) {
    auto* error = new MailweirError(errNoDesktopProgramForType);
    error->addParameter(u"does", std::move(does));
    error->addParameter(u"program", wide(platform::shell::kDesktopOpener));
    error->addParameter(u"type", std::move(type));
    return error;
}

MailweirError* noCardProgram(std::int32_t detailsResult) {
    if (detailsResult == platform::mapi::E_FILE_NOT_FOUND) {
        return noDesktopProgram(std::u16string(kShowsCards), wide(platform::shell::kDesktopOpener));
    }
    if (detailsResult == platform::mapi::E_NO_ASSOCIATION) {
        return noDesktopProgramForType(std::u16string(kShowsCards),
                                       wide(platform::shell::kContactCardType));
    }
    return nullptr;
}

MailweirError* cardNotShown(std::u16string why) {
    auto* error = new MailweirError(errJNIOpenContactFailed);
    error->setPreviousError(
        vestrel::makeLocalizedError(platform::shell::kOpenFailurePackage, u"errCardNotShown",
                                    u"^why^", vestrel::kSeverityError, {{u"why", std::move(why)}}));
    return error;
}

} // namespace orvane
