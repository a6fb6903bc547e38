#include "orvane/jni/recentfiles/BacktrailNatives.h"

#include "orvane/jni/recentfiles/BacktrailFrame.h"
#include "orvane/jni/recentfiles/FileAttributes.h"
#include "orvane/jni/recentfiles/FileOpener.h"
#include "orvane/jni/recentfiles/RecentShortcuts.h"
#include "orvane/jni/recentfiles/XdgFileOpener.h"
#include "orvane/jni/recentfiles/XdgSpecialFolders.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/NounUrl.h"
#include "vestrel/TextEncoding.h"

#include <optional>
#include <string>

using orvane::jni::JavaCallbackFailed;
using orvane::jni::runBacktrailNative;

namespace {

// The path a Java String holds, as UTF-8; nullopt for a null String.
std::optional<std::string> pathOf(JNIEnv* env, jstring path) {
    if (path == nullptr) {
        return std::nullopt;
    }
    const jchar* chars = env->GetStringChars(path, nullptr);
    if (chars == nullptr) {
        throw JavaCallbackFailed{};
    }
    std::u16string text(reinterpret_cast<const char16_t*>(chars),
                        static_cast<std::size_t>(env->GetStringLength(path)));
    env->ReleaseStringChars(path, chars);
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}

// The file a Java String names: a path, or a file noun's URL, whose escapes
// keep the exact bytes of a name that is not UTF-8 or holds control
// characters. A URL that names no local path names no file.
std::optional<std::string> fileOf(JNIEnv* env, jstring pathOrUrl) {
    std::optional<std::string> text = pathOf(env, pathOrUrl);
    if (!text || !text->starts_with("file:")) {
        return text;
    }
    return vestrel::parseFileUrl(vestrel::fromNarrow(*text, vestrel::kEncodingUtf8));
}

jstring javaString(JNIEnv* env, const std::string& utf8) {
    std::u16string text = vestrel::fromNarrow(utf8, vestrel::kEncodingUtf8);
    jstring result = env->NewString(reinterpret_cast<const jchar*>(text.data()),
                                    static_cast<jsize>(text.size()));
    if (result == nullptr) {
        throw JavaCallbackFailed{};
    }
    return result;
}

// The method of the receiving object's class; null with the lookup's
// exception pending when it has none.
jmethodID callBackMethod(JNIEnv* env, jobject self, const char* name, const char* signature) {
    jclass type = env->GetObjectClass(self);
    jmethodID method = env->GetMethodID(type, name, signature);
    env->DeleteLocalRef(type);
    return method;
}

// Calls back into Java with the texts as Strings; a Java exception ends the
// native at once.
template <typename... Texts>
void callBack(JNIEnv* env, jobject self, jmethodID method, const Texts&... texts) {
    jstring strings[] = {javaString(env, texts)...};
    std::apply([&](auto... s) { env->CallVoidMethod(self, method, s...); }, std::to_array(strings));
    for (jstring s : strings) {
        env->DeleteLocalRef(s);
    }
    if (env->ExceptionCheck()) {
        throw JavaCallbackFailed{};
    }
}

orvane::jni::RecentShortcuts recentShortcuts() {
    static const orvane::jni::XdgSpecialFolders folders;
    return orvane::jni::RecentShortcuts(folders);
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_getBacktrail(JNIEnv* env, jobject self) {
    runBacktrailNative(env, orvane::jni::kCatchAllGetBacktrail, [&] {
        jmethodID getFolders = callBackMethod(env, self, "getFolders", "(Ljava/lang/String;)V");
        if (getFolders == nullptr) {
            return;
        }
        recentShortcuts().reportBacktrail(
            [&](const std::string& folder) { callBack(env, self, getFolders, folder); });
    });
}

JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_getRecentFiles(JNIEnv* env, jobject self,
                                                                         jint year, jint month,
                                                                         jint day, jint hour,
                                                                         jint minute, jint second) {
    runBacktrailNative(env, orvane::jni::kCatchAllGetRecentFiles, [&] {
        auto threshold = orvane::jni::localTimeThreshold(year, month, day, hour, minute, second);
        if (!threshold) {
            auto* error = new vestrel::LocalizedError(orvane::jni::kBacktrailPackage,
                                                      orvane::jni::kCatchAllGetRecentFiles);
            error->setDefaultText(u"The time given for recent files is not a valid date.");
            throw error;
        }
        jmethodID addRecentFiles =
            callBackMethod(env, self, "addRecentFiles", "(Ljava/lang/String;Ljava/lang/String;)V");
        if (addRecentFiles == nullptr) {
            return;
        }
        vestrel::BaseError* error = recentShortcuts().reportRecentFiles(
            *threshold, [&](const std::string& shortcut, const std::string& target) {
                callBack(env, self, addRecentFiles, shortcut, target);
            });
        if (error != nullptr) {
            throw error;
        }
    });
}

JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_getRecentFilesTestOne(JNIEnv*, jobject) {}

JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_getRecentFilesTestTwo(JNIEnv* env,
                                                                                jobject) {
    runBacktrailNative(env, orvane::jni::kCatchAllGetRecentFiles, [&] {
        if (vestrel::BaseError* error = recentShortcuts().probe()) {
            throw error;
        }
    });
}

JNIEXPORT jint JNICALL Java_com_vestrel_file_FileAgentWin_getFileAttributes(JNIEnv* env, jobject,
                                                                            jstring path) {
    jint attributes = 0;
    runBacktrailNative(env, orvane::jni::kCatchAllGetFileAttributes, [&] {
        if (auto file = pathOf(env, path)) {
            attributes = static_cast<jint>(orvane::jni::fileAttributes(*file));
        }
    });
    return attributes;
}

JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_openFile(JNIEnv* env, jobject,
                                                                   jstring path) {
    runBacktrailNative(env, orvane::jni::kCatchAllOpenFile, [&] {
        orvane::jni::XdgFileOpener opener;
        // A null path names no file, which the shell reports as not found.
        if (vestrel::BaseError* error =
                orvane::jni::openFile(fileOf(env, path).value_or(""), opener)) {
            throw error;
        }
    });
}
}
