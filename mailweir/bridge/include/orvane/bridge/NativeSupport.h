#pragma once

// What the mail agent's natives share: reading their String arguments,
// making Strings, and entry identifiers from noun URLs.

#include "orvane/mailweir/EntryIdUrls.h"

#include <jni.h>
#include <string>

namespace orvane {

// Thrown by a body when a raw JNI call left a Java exception pending: that
// exception is the call's answer and stays as it is.
struct JavaExceptionPending {};

// A String argument's modified UTF-8 bytes widened one unit per byte (the
// URLs and names the agent passes are 7-bit text); null reads as empty.
// Throws JavaExceptionPending when the VM cannot hand the bytes over.
std::u16string argumentText(JNIEnv* env, jstring text);

// A String argument's characters as they are, for the texts that are a
// person's words (a name in any script); null reads as empty.
std::u16string argumentCharacters(JNIEnv* env, jstring text);

// A new String of the text; throws JavaExceptionPending when the VM cannot
// make it.
jstring newJavaString(JNIEnv* env, std::u16string_view text);

// A new String array of this length, its elements null; throws
// JavaExceptionPending when the VM cannot make it.
jobjectArray newStringArray(JNIEnv* env, jsize length);

} // namespace orvane
