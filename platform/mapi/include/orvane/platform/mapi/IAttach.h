#pragma once

#include "orvane/platform/mapi/IMAPIProp.h"

namespace orvane::platform::mapi {

class IAttach : public IMAPIProp {};

} // namespace orvane::platform::mapi
