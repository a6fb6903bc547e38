#pragma once

#include "orvane/platform/registry/RegistryTypes.h"

#include <filesystem>

namespace orvane::platform::registry {

// The per-user runtime folder (orvane::platform::runtimeFolderPath), created
// 0700 when missing and refused (errorAccessDenied) unless it is a real folder
// owned by the user with no group or other permissions.
ErrorCode runtimeFolder(std::filesystem::path& folder);

// The same checks for a given folder; errorInvalidParameter for an empty or
// relative path.
ErrorCode ensurePrivateFolder(const std::filesystem::path& folder);

} // namespace orvane::platform::registry
