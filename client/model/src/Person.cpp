#include "orvane/model/Person.h"

#include "vestrel/WideText.h"

namespace orvane {

vestrel::BaseError* Person::setEmailAddress(std::u16string_view address) {
    return setStringProperty("EmailAddress", vestrel::toLowerCopy(address));
}

} // namespace orvane
