#include "orvane/app/LegendErrors.h"

#include "vestrel/LocalizedError.h"

#include <string>

namespace orvane::app {

namespace {

struct ErrorText {
    int id;
    const char16_t* text;
};

constexpr ErrorText kTexts[] = {
    {kErrorNotConnected, u"Unable to connect to the Orvane database. Please restart Orvane."},
    {kErrorOpeningNoun, u"Error opening noun."},
    {kErrorGettingFullText, u"Error getting full message text."},
    {kErrorFileNotFound, u"Orvane could not find the specified file."},
    {kErrorCannotOpenMessage, u"Orvane could not open the specified message."},
    {kErrorCannotOpenPerson,
     u"Orvane could not open the data associated with the specified person."},
    {kErrorMailClientNotRunning, u"Outlook must be running in order to display messages."},
};

std::u16string decimal(int value) {
    std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

} // namespace

vestrel::BaseError* makeLegendError(int textId, vestrel::BaseError* cause) {
    auto* error = new vestrel::LocalizedError(u"com.vestrel.orvane.legend.windows",
                                              u"Error_" + decimal(textId));
    for (const ErrorText& entry : kTexts) {
        if (entry.id == textId) {
            error->setDefaultText(entry.text);
        }
    }
    if (cause != nullptr) {
        error->setPreviousError(cause);
    }
    return error;
}

} // namespace orvane::app
