// Another process's command line (/proc/<pid>/cmdline), as the window
// watcher reads it for the file a program was started with: arguments
// separated by NULs, any bytes, relative ones taken from the process's
// working folder. A folder of the fuzzer's own stands for /proc.
#include "orvane/watcher/ProcessFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path* proc = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (fs::temp_directory_path() / "orvane-cmdline-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::abort();
    }
    proc = new fs::path(fs::path(folder) / "proc");
    const fs::path work = fs::path(folder) / "work";
    fs::create_directories(*proc / "7");
    fs::create_directories(work / "sub");
    std::ofstream(work / "notes.txt") << "x";
    std::ofstream(work / "sub" / "notes.txt") << "y";
    fs::create_directory_symlink(work, *proc / "7" / "cwd");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream line(*proc / "7" / "cmdline", std::ios::binary | std::ios::trunc);
        line.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    orvane::watcher::FileMatch match;
    if (orvane::watcher::findCommandLineFile(7, u"notes.txt", match, *proc) &&
        orvane::watcher::fileNameOf(match.path) != u"notes.txt") {
        __builtin_trap(); // only a file of the name asked for
    }
    return 0;
}
