// orvshell-open FILE: opens a file the way the shell does with its execute
// hooks: the shell hook is told first, then xdg-open opens the file. The
// hook never changes what happens, so the file is opened whatever it says.

#include "orvane/shellhook/ShellExecuteHook.h"

#include <cstdio>
#include <orvane/platform/com/ComPtr.h>
#include <orvane/platform/com/InprocServer.h>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/process/ProgramLocation.h>
#include <string>
#include <vestrel/TextEncoding.h>

namespace {

namespace com = orvane::platform::com;
namespace process = orvane::platform::process;
using namespace orvane::shellhook;

constexpr const char* kHookLibrary = "libOrvShell.so";

void runHook(const std::string& file) {
    const auto folder = process::ownProgramFolder();
    if (!folder) {
        return;
    }
    std::string error;
    const auto server = com::InprocServer::load(*folder / kHookLibrary, error);
    if (!server) {
        std::fprintf(stderr, "orvshell-open: %s\n", error.c_str());
        return;
    }
    com::ComPtr<ShellExecuteHook> hook;
    if (server->createInstance(kClsidInterceptor, kIidShellExecuteHook, hook) != com::kOk) {
        return;
    }
    const std::u16string wideFile = vestrel::fromNarrow(file, vestrel::kEncodingUtf8);
    (void)hook->execute({u"open", wideFile.c_str()});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: orvshell-open FILE\n");
        return 2;
    }
    const std::string file = argv[1];
    runHook(file);

    const auto opener = process::findProgram("xdg-open");
    if (!opener) {
        std::fprintf(stderr, "orvshell-open: xdg-open not found\n");
        return 1;
    }
    // A name that starts with '-' would be read as an option.
    const std::string argument = file.starts_with('-') ? "./" + file : file;
    process::Process child;
    if (const auto error = process::Process::spawn(*opener, {argument}, {}, child)) {
        std::fprintf(stderr, "orvshell-open: %s\n", error.message().c_str());
        return 1;
    }
    const auto status = child.wait();
    return status.signalled ? 128 + status.code : status.code;
}
