#pragma once

// The frame every native method of the mail agent runs its body in: a
// release pool for the call, and exactly one Java exception for any failure,
// so nothing native ever leaves into the VM.

#include "orvane/bridge/NativeSupport.h"
#include "orvane/jni/adapters/JOrvaneException.h"
#include "orvane/mailweir/MailweirError.h"
#include "vestrel/BaseError.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"

#include <jni.h>
#include <string>

namespace orvane {

// What a native catches itself. both: an error object becomes its Java
// exception, anything else the catch-all row; all: anything, error objects
// too, becomes the catch-all row; plain: no row of its own, so an error
// object becomes its Java exception and anything else an error named after
// the native.
enum class NativeCatch { both, all, plain };

struct NativeFrame {
    NativeCatch catches;
    const CrawlerErrorDefinition* catchAll; // null for plain
    const char16_t* nativeName;
};

namespace detail {

inline void throwCatchAll(JNIEnv* env, const NativeFrame& frame) {
    if (frame.catchAll != nullptr) {
        throwToJava(env, new MailweirError(*frame.catchAll));
        return;
    }
    auto* error =
        new vestrel::LocalizedError(std::u16string(kOutlookAgentPackage),
                                    u"errUnknownException_JNI" + std::u16string(frame.nativeName));
    throwToJava(env, error);
}

} // namespace detail

// Runs body, which answers the error it ends with (null for none) or throws
// one. The pool is destroyed after the Java exception has been built.
template <typename Body>
void runMailweirNative(JNIEnv* env, const NativeFrame& frame, Body&& body) {
    vestrel::ReleasePool pool;
    try {
        try {
            if (vestrel::BaseError* error = body()) {
                throwToJava(env, error);
            }
        } catch (const JavaExceptionPending&) {
        } catch (vestrel::BaseError* error) {
            if (frame.catches == NativeCatch::all) {
                detail::throwCatchAll(env, frame);
            } else {
                throwToJava(env, error);
            }
        } catch (...) {
            detail::throwCatchAll(env, frame);
        }
    } catch (...) {
        // Building the exception failed in a way throwToJava did not expect;
        // nothing may leave into the VM.
    }
}

} // namespace orvane
