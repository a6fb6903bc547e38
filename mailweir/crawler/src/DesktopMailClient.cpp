#include "orvane/mailweir/DesktopMailClient.h"

#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <orvane/platform/mapi/IMessage.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/platform/process/UserProgram.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <vestrel/TextEncoding.h>

namespace orvane {

using namespace platform::mapi;

namespace {

// Started from an argument vector as the user's own program: it outlives
// the data server and everything else of the system.
bool startWith(const std::filesystem::path& program, const std::string& argument) {
    return !platform::process::startUserProgram(program, {argument});
}

std::optional<std::filesystem::path> opener() {
    return platform::process::findProgram("xdg-open");
}

std::optional<std::filesystem::path> messageViewer() {
    namespace registry = platform::registry;
    registry::RegistryKey key;
    std::u16string viewer;
    if (registry::RegistryKey::root(registry::RootKey::currentUser)
                .open(u"Software\\Vestrel\\Orvane\\Mailweir", registry::kKeyRead, key) ==
            registry::kErrorSuccess &&
        key.getString(u"MessageViewer", viewer) == registry::kErrorSuccess) {
        std::filesystem::path program = vestrel::toNarrow(viewer, vestrel::kEncodingUtf8);
        // Only a program named by its full path; never one from the
        // current folder.
        if (program.is_absolute()) {
            return program;
        }
    }
    return opener();
}

} // namespace

bool DesktopMailClient::displayMessage(const std::u16string& entryIdHex, const std::u16string&) {
    MAPIManager* manager = nullptr;
    if (MAPIManager::getInstance(manager) != nullptr) {
        return false;
    }
    const std::string hex = vestrel::toNarrow(entryIdHex, vestrel::kEncodingUtf8);
    std::vector<BYTE> id(hex.size() / 2);
    if (hex.size() % 2 != 0 || !FBinFromHex(hex.c_str(), id.data())) {
        return false;
    }
    MapiRef<IMessage> message;
    if (manager->openEntry(static_cast<ULONG>(id.size()), id.data(), message.outAs<IUnknown>()) !=
        nullptr) {
        return false;
    }
    MAPIBufferHolder<SPropValue> file;
    if (FAILED(HrGetOneProp(message.get(), PR_MESSAGE_FILE_A, file.out())) ||
        file->ulPropTag != PR_MESSAGE_FILE_A) {
        return false;
    }
    std::optional<std::filesystem::path> viewer = messageViewer();
    return viewer && startWith(*viewer, file->Value.lpszA);
}

void DesktopMailClient::displayContact(const std::u16string&, const std::u16string&) {
    outlookAgentLogger().debug(u"No contact form on this desktop");
}

void DesktopMailClient::showFolder(const std::u16string&, const std::u16string&) {
    outlookAgentLogger().debug(u"No folder view on this desktop");
}

bool DesktopMailClient::openFile(const std::string& path) {
    std::optional<std::filesystem::path> program = opener();
    return program && startWith(*program, path);
}

} // namespace orvane
