#pragma once

#include "KeyNode.h"

#include <string>
#include <string_view>

namespace orvane::platform::registry {

// Which keys a hive file holds. The user's volatile keys live in a file of
// their own; it names the non-volatile keys on their paths without their
// values, so that the two files together give the whole hive.
enum class HivePart {
    persistent,
    volatileKeys,
};

// The hive files are JSON: readable, and a damaged file is detected rather
// than half read.
std::string encodeHive(const KeyNode& root, HivePart part);

// Fills an empty root from a file's text; kErrorBadDatabase when the text is
// not a complete, well-formed hive.
ErrorCode decodeHive(std::string_view text, HivePart part, KeyNode& root);

// Moves the volatile keys of volatileRoot into the tree under persistentRoot.
void mergeVolatileKeys(KeyNode& persistentRoot, KeyNode& volatileRoot);

} // namespace orvane::platform::registry
