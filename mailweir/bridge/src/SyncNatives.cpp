// The mail agent's native that brings the messages named by URLs into the
// server and answers which of them to drop.

#include "orvane/bridge/MailweirFrame.h"
#include "orvane/bridge/NativeSupport.h"
#include "orvane/mailweir/MessageSync.h"

using orvane::NativeCatch;
using orvane::NativeFrame;
using vestrel::BaseError;

namespace {

std::vector<std::u16string> urlsOf(JNIEnv* env, jobjectArray urls) {
    const jsize length = urls != nullptr ? env->GetArrayLength(urls) : 0;
    std::vector<std::u16string> texts;
    texts.reserve(static_cast<std::size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        auto element = static_cast<jstring>(env->GetObjectArrayElement(urls, i));
        if (env->ExceptionCheck()) {
            throw orvane::JavaExceptionPending{};
        }
        texts.push_back(orvane::argumentText(env, element));
        env->DeleteLocalRef(element);
    }
    return texts;
}

// The given Strings themselves at the positions named, or null for none.
jobjectArray chosen(JNIEnv* env, jobjectArray urls, const std::vector<std::size_t>& positions) {
    if (positions.empty()) {
        return nullptr;
    }
    jobjectArray result = orvane::newStringArray(env, static_cast<jsize>(positions.size()));
    for (std::size_t k = 0; k < positions.size(); ++k) {
        jobject same = env->GetObjectArrayElement(urls, static_cast<jsize>(positions[k]));
        env->SetObjectArrayElement(result, static_cast<jsize>(k), same);
        env->DeleteLocalRef(same);
    }
    return result;
}

} // namespace

extern "C" {

JNIEXPORT jobjectArray JNICALL Java_com_vestrel_outlook_OutlookAgent_syncMail(JNIEnv* env, jobject,
                                                                              jobjectArray urls) {
    jobjectArray result = nullptr;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIsyncMail,
                            u"syncMail"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        std::vector<std::size_t> removals;
        BaseError* error = orvane::MessageSync::syncMail(urlsOf(env, urls), removals);
        result = chosen(env, urls, removals);
        return error;
    });
    return result;
}
}
