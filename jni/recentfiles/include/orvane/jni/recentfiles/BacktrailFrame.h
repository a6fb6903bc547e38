#pragma once

// The frame every native of Backtrail runs its body in, and the catch-all
// error ids of the natives.

#include "orvane/jni/adapters/JOrvaneException.h"
#include "orvane/jni/recentfiles/RecentShortcuts.h"
#include "vestrel/BaseError.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"

#include <jni.h>

namespace orvane::jni {

inline constexpr char16_t kBacktrailPackage[] = u"com.vestrel.orvane.outlookagent";

// The error id of an exception that is not an error object, per native.
inline constexpr char16_t kCatchAllGetBacktrail[] = u"errUnknownException_GetBacktrail";
inline constexpr char16_t kCatchAllGetRecentFiles[] = u"errUnknownException_GetRecentFiles";
inline constexpr char16_t kCatchAllGetFileAttributes[] = u"errUnknownException_GetFileAttributes";
inline constexpr char16_t kCatchAllOpenFile[] = u"errUnknownException_GetopenFile";

// Runs a native's body: errors become Java exceptions, anything else the
// native's catch-all error (no default text), and a Java exception of a call
// back stays pending as it is. The errors made during the call are released
// when it ends, by the pool that the call holds.
template <typename Body>
void runBacktrailNative(JNIEnv* env, const char16_t* catchAllId, Body&& body) {
    vestrel::ReleasePool pool;
    try {
        body();
    } catch (const JavaCallbackFailed&) {
    } catch (vestrel::BaseError* error) {
        throwToJava(env, error);
    } catch (...) {
        throwToJava(env, new vestrel::LocalizedError(kBacktrailPackage, catchAllId));
    }
}

} // namespace orvane::jni
