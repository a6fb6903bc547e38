#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The output lines of a command (the library paths in it are quoted).
std::vector<std::string> linesOf(const std::string& command) {
    std::vector<std::string> lines;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) {
        return lines;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        std::string line = buffer.data();
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The demangled names of the symbols a library defines for others.
std::vector<std::string> exportedNames(const std::string& library) {
    std::vector<std::string> names;
    for (const auto& line : linesOf("nm -D --defined-only -C '" + library + "'")) {
        // "<address> <type> <name>", the name may hold blanks once demangled.
        std::size_t type = line.find(' ');
        if (type == std::string::npos || line.size() < type + 3) {
            continue;
        }
        names.push_back(line.substr(type + 3));
    }
    return names;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

struct Library {
    const char* name;
    std::string path;
    std::vector<std::string> allowedPrefixes;
    std::set<std::string> required;
};

const std::vector<Library>& libraries() {
    static const std::vector<Library> all = {
        {"Brewhall",
         BREWHALL_PATH,
         {"JNI_OnLoad", "Java_com_vestrel_orvane_Brewhall_", "orvane::ThreadsafeJNIEnv::"},
         {"JNI_OnLoad", "Java_com_vestrel_orvane_Brewhall_shutdown",
          "Java_com_vestrel_orvane_Brewhall_getProcessSize",
          "Java_com_vestrel_orvane_Brewhall_getIpAddresses",
          "Java_com_vestrel_orvane_Brewhall_trimNativeHeap",
          "Java_com_vestrel_orvane_Brewhall_lowerThreadPriority",
          "orvane::ThreadsafeJNIEnv::sJavaVM"}},
        {"Backtrail",
         BACKTRAIL_PATH,
         {"Java_com_vestrel_file_FileAgentWin_"},
         {"Java_com_vestrel_file_FileAgentWin_getBacktrail",
          "Java_com_vestrel_file_FileAgentWin_getRecentFiles",
          "Java_com_vestrel_file_FileAgentWin_getRecentFilesTestOne",
          "Java_com_vestrel_file_FileAgentWin_getRecentFilesTestTwo",
          "Java_com_vestrel_file_FileAgentWin_getFileAttributes",
          "Java_com_vestrel_file_FileAgentWin_openFile"}},
        {"Mailweir",
         MAILWEIR_PATH,
         {"JNI_OnLoad", "Java_com_vestrel_outlook_OutlookAgent_"},
         {"JNI_OnLoad",
          "Java_com_vestrel_outlook_OutlookAgent_initMAPI",
          "Java_com_vestrel_outlook_OutlookAgent_deinitMAPI",
          "Java_com_vestrel_outlook_OutlookAgent_deinitSession",
          "Java_com_vestrel_outlook_OutlookAgent_initTroll",
          "Java_com_vestrel_outlook_OutlookAgent_deinitTroll",
          "Java_com_vestrel_outlook_OutlookAgent_addMoreMessages",
          "Java_com_vestrel_outlook_OutlookAgent_updateTimestampOfFolders",
          "Java_com_vestrel_outlook_OutlookAgent_checkOutlook",
          "Java_com_vestrel_outlook_OutlookAgent_isOutlookAppRunning",
          "Java_com_vestrel_outlook_OutlookAgent_launchOutlook",
          "Java_com_vestrel_outlook_OutlookAgent_openMailMessage",
          "Java_com_vestrel_outlook_OutlookAgent_openContact",
          "Java_com_vestrel_outlook_OutlookAgent_openFile",
          "Java_com_vestrel_outlook_OutlookAgent_getMessageText",
          "Java_com_vestrel_outlook_OutlookAgent_isMessageValid",
          "Java_com_vestrel_outlook_OutlookAgent_getValidMessageText",
          "Java_com_vestrel_outlook_OutlookAgent_isMessageRead",
          "Java_com_vestrel_outlook_OutlookAgent_isAttachmentValid",
          "Java_com_vestrel_outlook_OutlookAgent_syncMail",
          "Java_com_vestrel_outlook_OutlookAgent_syncMailThread",
          "Java_com_vestrel_outlook_OutlookAgent_awaitNewMail",
          "Java_com_vestrel_outlook_OutlookAgent_threadIdle",
          "Java_com_vestrel_outlook_OutlookAgent_deinitSyncNewMail",
          "Java_com_vestrel_outlook_OutlookAgent_clearSyncNewMailCache",
          "Java_com_vestrel_outlook_OutlookAgent_getPropertyFromAgent",
          "Java_com_vestrel_outlook_OutlookAgent_getContainerItemCount",
          "Java_com_vestrel_outlook_OutlookAgent_getContainerItems",
          "Java_com_vestrel_outlook_OutlookAgent_setTrollProfile",
          "Java_com_vestrel_outlook_OutlookAgent_watchTrollFolders"}},
#ifdef FLAREPOST_PATH
        {"Flarepost",
         FLAREPOST_PATH,
         {"Java_com_vestrel_xmlrpc_FlarepostThrower_postMessage"},
         {"Java_com_vestrel_xmlrpc_FlarepostThrower_postMessage"}},
        {"Glintcall",
         GLINTCALL_PATH,
         {"Java_com_vestrel_tomcat_service_http_Glintcall_signifyLegend"},
         {"Java_com_vestrel_tomcat_service_http_Glintcall_signifyLegend"}},
#endif
    };
    return all;
}

TEST(JniLibraries, ExportOnlyTheirEntryPoints) {
    for (const auto& library : libraries()) {
        auto names = exportedNames(library.path);
        ASSERT_FALSE(names.empty()) << library.name << ": nm found nothing in " << library.path;
        std::set<std::string> found;
        for (const auto& name : names) {
            bool allowed = false;
            for (const auto& prefix : library.allowedPrefixes) {
                allowed = allowed || startsWith(name, prefix);
            }
            EXPECT_TRUE(allowed) << library.name << " exports " << name;
            found.insert(name);
        }
        for (const auto& name : library.required) {
            EXPECT_TRUE(found.count(name)) << library.name << " does not export " << name;
        }
    }
}

// The generator's list of the functions of the version 1.2 table, one a line.
std::set<std::string> wrappedFunctions() {
    std::set<std::string> names;
    std::ifstream in(JNI_WRAPPER_NAMES);
    for (std::string line; std::getline(in, line);) {
        names.insert(line);
    }
    return names;
}

TEST(JniLibraries, BrewhallExportsExactlyTheWrappersOfTheJniTable) {
    const std::set<std::string> expected = wrappedFunctions();
    ASSERT_EQ(expected.size(), 225u) << "read from " << JNI_WRAPPER_NAMES;
    // Members of the class that are not wrappers.
    const std::set<std::string> ownMembers = {
        "ThreadsafeJNIEnv", "~ThreadsafeJNIEnv",        "operator=",
        "initializeJNIEnv", "initializeAttachedJNIEnv", "cleanupJNIEnv"};
    std::set<std::string> wrappers;
    for (const auto& name : exportedNames(BREWHALL_PATH)) {
        const std::string prefix = "orvane::ThreadsafeJNIEnv::";
        std::size_t open = name.find('(');
        if (!startsWith(name, prefix) || open == std::string::npos ||
            startsWith(name, prefix + "ScopedAttach::")) {
            continue;
        }
        std::string member = name.substr(prefix.size(), open - prefix.size());
        if (!ownMembers.count(member)) {
            wrappers.insert(member);
        }
    }
    EXPECT_EQ(wrappers, expected);
}

// The value of each entry of a library's dynamic section with the given tag.
std::vector<std::string> dynamicEntries(const std::string& library, const std::string& tag) {
    std::vector<std::string> values;
    for (const auto& line : linesOf("readelf -d '" + library + "'")) {
        std::size_t open = line.find('[');
        std::size_t close = line.rfind(']');
        if (line.find("(" + tag + ")") == std::string::npos || open == std::string::npos ||
            close == std::string::npos || close < open) {
            continue;
        }
        values.push_back(line.substr(open + 1, close - open - 1));
    }
    return values;
}

TEST(JniLibraries, NeverLinkTheVmAndFindBrewhallBesideThem) {
    for (const auto& library : libraries()) {
        for (const auto& needed : dynamicEntries(library.path, "NEEDED")) {
            EXPECT_EQ(needed.find("libjvm"), std::string::npos) << library.name;
        }
    }
    for (const char* path : {BACKTRAIL_PATH, MAILWEIR_PATH}) {
        auto needed = dynamicEntries(path, "NEEDED");
        EXPECT_NE(std::find(needed.begin(), needed.end(), "libBrewhall.so"), needed.end()) << path;
        EXPECT_EQ(dynamicEntries(path, "RUNPATH"), std::vector<std::string>{"$ORIGIN"}) << path;
    }
}

} // namespace
