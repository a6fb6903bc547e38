#include "orvane/mailweir/DesktopMailClient.h"

#include "orvane/mailweir/DesktopProgramError.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/OutlookAutomation.h"

#include <orvane/platform/mapi/IMessage.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/platform/process/UserProgram.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <orvane/platform/shell/DesktopHandover.h>
#include <orvane/platform/shell/EvolutionView.h>
#include <orvane/platform/shell/OpenFailure.h>
#include <orvane/platform/shell/TypeOpener.h>
#include <vestrel/TextEncoding.h>

namespace orvane {

using namespace platform::mapi;

namespace {

// Hands the item to the desktop's helper as the user's own program (it
// outlives the data server and everything else of the system); a helper
// that fails, or whose program does, is the user's to hear of, with why.
void handOver(const char* helper, const std::string& target, const char* type, bool isFile) {
    const platform::shell::OpenFailure failure =
        platform::shell::handToDesktop(helper, target, type, isFile);
    if (vestrel::BaseError* why = platform::shell::openFailureError(failure)) {
        throw why;
    }
}

// A copy of the message's file that the desktop knows as a mail message by
// its name (message/rfc822 is told by ".eml"), in a folder of its own that
// only the user can read; nothing when it cannot be made.
std::optional<std::filesystem::path> privateMessageCopy(const std::filesystem::path& file) {
    const std::optional<std::filesystem::path> folder = platform::shell::privateHandoverFolder();
    if (!folder) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path copy = *folder / platform::shell::kMessageCopyName;
    if (!std::filesystem::copy_file(file, copy, error) || error) {
        return std::nullopt;
    }
    std::filesystem::permissions(
        copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    return copy;
}

// The viewer the user chose, else nothing.
std::optional<std::filesystem::path> chosenViewer() {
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
    return std::nullopt;
}

// Throws unless the desktop's opener has a program for mail messages.
void requireDesktopViewer() {
    constexpr std::u16string_view opensMessages = u"opens mail messages";
    const platform::shell::TypeOpener desktop =
        platform::shell::typeOpener(platform::shell::kMessageType);
    switch (desktop.state) {
    case platform::shell::TypeOpener::State::noOpener:
        throw noDesktopProgram(std::u16string(opensMessages), u"xdg-open");
    case platform::shell::TypeOpener::State::noProgramForType:
        throw noDesktopProgramForType(std::u16string(opensMessages), u"message/rfc822");
    case platform::shell::TypeOpener::State::ready:
        break;
    }
}

// The message's Message-ID; empty when it has none.
std::string messageIdOf(IMessage* message) {
    MAPIBufferHolder<SPropValue> id;
    if (FAILED(HrGetOneProp(message, PR_INTERNET_MESSAGE_ID_A, id.out())) ||
        id->ulPropTag != PR_INTERNET_MESSAGE_ID_A || id->Value.lpszA == nullptr) {
        return {};
    }
    return id->Value.lpszA;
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
    const std::optional<std::filesystem::path> viewer = chosenViewer();
    // Evolution shows the stored message itself when one of its accounts
    // holds the file; the watcher hears of it from Evolution's add-in.
    if (!viewer &&
        platform::shell::showInEvolution(file->Value.lpszA, messageIdOf(message.get()))) {
        return true;
    }
    if (!viewer) {
        requireDesktopViewer();
    }
    const std::optional<std::filesystem::path> copy = privateMessageCopy(file->Value.lpszA);
    if (!copy) {
        return false;
    }
    if (viewer) {
        if (platform::process::startUserProgram(*viewer, {copy->string()})) {
            return false;
        }
        announceMessageCopy(entryIdHex, *copy);
        return true;
    }
    // Told before the desktop's program can show the copy, which may be
    // before the helper ends.
    announceMessageCopy(entryIdHex, *copy);
    handOver(platform::shell::kDesktopOpener, copy->string(), platform::shell::kMessageType, true);
    return true;
}

bool DesktopMailClient::displayContact(const std::u16string& address, const std::u16string&) {
    // No contact form here (a person's card is the address book's): a new
    // message to the person instead.
    if (!platform::process::findProgram(platform::shell::kDesktopMailer)) {
        throw noDesktopProgram(u"writes mail", u"xdg-email");
    }
    if (address.empty()) {
        return false;
    }
    handOver(platform::shell::kDesktopMailer, vestrel::toNarrow(address, vestrel::kEncodingUtf8),
             platform::shell::kMailtoType, false);
    return true;
}

void DesktopMailClient::showFolder(const std::u16string&, const std::u16string&) {
    outlookAgentLogger().debug(u"No folder view on this desktop");
}

bool DesktopMailClient::openFile(const std::string& path) {
    handOver(platform::shell::kDesktopOpener, path, "", true);
    return true;
}

} // namespace orvane
