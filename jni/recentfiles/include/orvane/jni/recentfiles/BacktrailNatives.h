#pragma once

// The exports of libBacktrail: the natives of the data server's file agent,
// com.vestrel.file.FileAgentWin. Errors reach Java as OrvaneExceptions; a
// Java exception raised by a call back stays pending for the Java caller.

#include <jni.h>

// javac's header declares these too; the exports test compiles them against
// this list, so that a signature that differs fails the build.
// NOLINTBEGIN(readability-redundant-declaration)
extern "C" {

// Calls getFolders(String) with the folder of each recently used document.
JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_getBacktrail(JNIEnv* env, jobject self);

// Calls addRecentFiles(shortcut, target) for each shortcut written after the
// given local time (month counted from 0).
JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_getRecentFiles(JNIEnv* env, jobject self,
                                                                         jint year, jint month,
                                                                         jint day, jint hour,
                                                                         jint minute, jint second);

JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_getRecentFilesTestOne(JNIEnv* env,
                                                                                jobject self);

// Reads the recent folders as getRecentFiles does, without calling Java.
JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_getRecentFilesTestTwo(JNIEnv* env,
                                                                                jobject self);

// The Windows attribute bits of the path, 0 when it does not exist.
JNIEXPORT jint JNICALL Java_com_vestrel_file_FileAgentWin_getFileAttributes(JNIEnv* env,
                                                                            jobject self,
                                                                            jstring path);

// Opens the file (a shortcut: its target) with its associated program.
JNIEXPORT void JNICALL Java_com_vestrel_file_FileAgentWin_openFile(JNIEnv* env, jobject self,
                                                                   jstring path);
}
// NOLINTEND(readability-redundant-declaration)
