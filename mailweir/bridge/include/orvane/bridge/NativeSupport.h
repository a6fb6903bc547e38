#pragma once

// What the mail agent's natives share: reading their String arguments,
// making Strings, and entry identifiers from noun URLs.

#include <orvane/platform/mapi/MapiTypes.h>

#include <jni.h>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// A String argument's modified UTF-8 bytes widened one unit per byte (the
// URLs and names the agent passes are 7-bit text); null reads as empty.
// Throws JavaExceptionPending when the VM cannot hand the bytes over.
std::u16string argumentText(JNIEnv* env, jstring text);

// A new String of the text; throws JavaExceptionPending when the VM cannot
// make it.
jstring newJavaString(JNIEnv* env, std::u16string_view text);

// The hexadecimal id text of a message URL ("outlook:/..."), or nothing for
// a URL of another scheme.
std::optional<std::string> entryIdTextFromUrl(std::u16string_view url);

// The entry identifier of a message URL; nothing for a URL of another scheme
// or an id that is not an even number of hexadecimal digits.
std::optional<std::vector<platform::mapi::BYTE>> entryIdFromUrl(std::u16string_view url);
std::optional<std::vector<platform::mapi::BYTE>> entryIdFromHex(const std::string& hex);

} // namespace orvane
