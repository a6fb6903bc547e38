#pragma once

#include "orvane/platform/mapi/IMAPIProp.h"

namespace orvane::platform::mapi {

class IMailUser : public IMAPIProp {};

} // namespace orvane::platform::mapi
