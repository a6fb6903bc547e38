#pragma once

#include "orvane/platform/mapi/IMAPIProp.h"

namespace orvane::platform::mapi {

class IProfSect : public IMAPIProp {};

} // namespace orvane::platform::mapi
