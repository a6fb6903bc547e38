#pragma once

#include "orvane/platform/mapi/IMAPIContainer.h"

namespace orvane::platform::mapi {

class IABContainer : public IMAPIContainer {};

} // namespace orvane::platform::mapi
