#pragma once

#include "orvane/platform/registry/RegistryTypes.h"

#include <filesystem>

namespace orvane::platform::registry {

// The per-user runtime folder: $ORVANE_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/orvane, else /tmp/orvane-<euid>. It is created 0700 when
// missing and refused (errorAccessDenied) unless it is a real folder owned by
// the user with no group or other permissions.
ErrorCode runtimeFolder(std::filesystem::path& folder);

// The same checks for a given folder.
ErrorCode ensurePrivateFolder(const std::filesystem::path& folder);

} // namespace orvane::platform::registry
