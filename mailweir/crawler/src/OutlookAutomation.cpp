#include "orvane/mailweir/OutlookAutomation.h"

#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessageStore.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/MailClientControl.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <iterator>
#include <orvane/focus/ForeturnRunner.h>
#include <orvane/platform/mapi/IAttach.h>
#include <orvane/platform/mapi/IMAPIProp.h>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IMessage.h>
#include <orvane/platform/mapi/IStream.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <orvane/platform/shell/DesktopHandover.h>
#include <unistd.h>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>

namespace orvane {

using namespace platform::mapi;

namespace {

constexpr std::u16string_view kCutCharacters = u"\"*/:<>?\\|";
// Room for the ".txt" an embedded message gets.
constexpr std::size_t kLongestName = NAME_MAX - 4;

std::string narrow(std::u16string_view text) {
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}

std::u16string wide(const std::string& text) {
    return vestrel::fromNarrow(text, vestrel::kEncodingUtf8);
}

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    auto fold = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

std::vector<BYTE> bytesOfHex(const std::u16string& hex) {
    std::vector<BYTE> bytes(hex.size() / 2);
    FBinFromHex(narrow(hex).c_str(), bytes.data());
    return bytes;
}

// The text property, or nothing when the object lacks it.
std::optional<std::u16string> textProp(IMAPIProp* object, ULONG tag) {
    MAPIBufferHolder<SPropValue> value;
    std::u16string text;
    if (FAILED(HrGetOneProp(object, tag, value.out())) || value->ulPropTag != tag ||
        getStringProp(*value.get(), text) != nullptr) {
        return std::nullopt;
    }
    return text;
}

// Copies the stream into a new file that only this user may read; a
// partial file is removed.
bool saveStream(IStream* source, const std::filesystem::path& path) {
    platform::UniqueFd file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) {
        return false;
    }
    char chunk[65536];
    for (;;) {
        ULONG read = 0;
        if (FAILED(source->Read(chunk, sizeof chunk, &read))) {
            ::unlink(path.c_str());
            return false;
        }
        if (read == 0) {
            return true;
        }
        for (ULONG written = 0; written < read;) {
            ssize_t n = ::write(file.get(), chunk + written, read - written);
            if (n < 0) {
                ::unlink(path.c_str());
                return false;
            }
            written += static_cast<ULONG>(n);
        }
    }
}

// An embedded message is kept as its plain-text body.
bool saveAttachment(IAttach* attach, const std::filesystem::path& path, bool embedded) {
    MapiRef<IStream> stream;
    if (embedded) {
        MapiRef<IMessage> message;
        if (FAILED(attach->OpenProperty(PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, 0,
                                        message.outAs<IUnknown>())) ||
            FAILED(
                message->OpenProperty(PR_BODY_A, &IID_IStream, 0, 0, stream.outAs<IUnknown>()))) {
            return false;
        }
    } else if (FAILED(attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0,
                                           stream.outAs<IUnknown>()))) {
        return false;
    }
    return saveStream(stream.get(), path);
}

// The store of the message, as the mail client names stores.
std::u16string storeHexOf(MAPIManager& manager, const std::vector<BYTE>& messageId) {
    MapiRef<IMessage> message;
    if (manager.openEntry(static_cast<ULONG>(messageId.size()), messageId.data(),
                          message.outAs<IUnknown>()) != nullptr) {
        return {};
    }
    MAPIBufferHolder<SPropValue> storeId;
    if (FAILED(HrGetOneProp(message.get(), PR_STORE_ENTRYID, storeId.out()))) {
        return {};
    }
    IMAPISession* session = nullptr;
    MAPISessionManager::getSession(session);
    for (MAPIMessageStore* store : manager.stores().openStores()) {
        ULONG same = 0;
        if (session != nullptr &&
            SUCCEEDED(session->CompareEntryIDs(storeId->Value.bin.cb, storeId->Value.bin.lpb,
                                               static_cast<ULONG>(store->entryId().size()),
                                               store->entryId().data(), 0, &same)) &&
            same != 0) {
            return store->getEntryIdHex();
        }
    }
    return {};
}

} // namespace

bool isHexEntryId(std::u16string_view text) {
    if (text.empty() || text.size() % 2 != 0) {
        return false;
    }
    for (char16_t c : text) {
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        if (!hex) {
            return false;
        }
    }
    return true;
}

bool launchOutlookApp(bool activate) {
    std::shared_ptr<MailClient> client = mailClient();
    if (!client) {
        return false;
    }
    if (client->isRunning()) {
        return true;
    }
    return client->launch(activate);
}

void runForeturn() {
    if (std::optional<std::filesystem::path> program = focus::foreturnBesideProgram()) {
        focus::runForeturn(*program);
    }
}

bool OutlookAutomation::displayMessage(const std::u16string& entryIdHex) {
    if (!isHexEntryId(entryIdHex) || !launchOutlookApp(false)) {
        return false;
    }
    std::shared_ptr<MailClient> client = mailClient();
    if (client->displayMessage(entryIdHex, u"")) {
        return true;
    }
    if (!MAPISessionManager::isMAPIInitialized()) {
        return false;
    }
    MAPIManager* manager = nullptr;
    if (MAPIManager::getInstance(manager) != nullptr) {
        return false;
    }
    // The client may find the item only together with its store.
    const std::u16string storeHex = storeHexOf(*manager, bytesOfHex(entryIdHex));
    return !storeHex.empty() && client->displayMessage(entryIdHex, storeHex);
}

bool OutlookAutomation::displayContact(const std::u16string& address, const std::u16string& name) {
    return launchOutlookApp(false) && mailClient()->displayContact(address, name);
}

bool cleanFileName(const std::u16string& name, std::u16string& cleaned) {
    // NUL never belongs in a file name: it cuts like a separator.
    std::size_t cut = name.find_last_of(std::u16string(kCutCharacters) + u'\0');
    cleaned = cut == std::u16string::npos ? name : name.substr(cut + 1);
    bool shortened = cut != std::u16string::npos;
    if (cleaned.empty()) {
        cleaned = u"unknown";
    } else if (cleaned.front() == u'.') {
        // Also what keeps "." and ".." from naming a folder.
        cleaned = u"unknown" + cleaned;
    }
    while (narrow(cleaned).size() > kLongestName) {
        cleaned.pop_back();
        if (!cleaned.empty() && cleaned.back() >= 0xD800 && cleaned.back() <= 0xDBFF) {
            cleaned.pop_back();
        }
        shortened = true;
    }
    return shortened;
}

bool makeAttachmentFolder(std::filesystem::path& folder) {
    const std::optional<std::filesystem::path> made = platform::shell::privateHandoverFolder();
    if (!made) {
        return false;
    }
    folder = *made;
    return true;
}

namespace {

// The key the desktop watcher reads the announcements from.
bool openAnnouncements(platform::registry::RegistryKey& attachments) {
    namespace registry = platform::registry;
    const registry::Access access =
        registry::kKeyQueryValue | registry::kKeySetValue | registry::kKeyCreateSubKey;
    registry::RegistryKey watcher;
    return registry::RegistryKey::root(registry::RootKey::currentUser)
                   .create(u"Software\\Vestrel\\Orvane\\OSWatcher",
                           registry::KeyOptions::nonVolatile, access,
                           watcher) == registry::kErrorSuccess &&
           watcher.create(u"Attachment", registry::KeyOptions::isVolatile, access, attachments) ==
               registry::kErrorSuccess;
}

// One value of that key: the texts, each closed by a zero, UTF-16LE. A
// copy whose path is known (the fourth text) keeps the same bytes beside
// it, for a watcher started after this announcement was taken.
void announce(const std::u16string& valueName, std::initializer_list<std::u16string_view> texts) {
    namespace registry = platform::registry;
    std::vector<std::uint8_t> data;
    for (const std::u16string_view text : texts) {
        for (const char16_t c : text) {
            data.push_back(static_cast<std::uint8_t>(c & 0xFF));
            data.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        data.push_back(0);
        data.push_back(0);
    }
    if (texts.size() >= 4) {
        if (const std::u16string_view copy = *std::next(texts.begin(), 3); !copy.empty()) {
            (void)platform::shell::writeHandoverRecord(vestrel::pathBytes(copy), data);
        }
    }
    registry::RegistryKey attachments;
    if (!openAnnouncements(attachments)) {
        return;
    }
    attachments.setValue(valueName, registry::ValueType::binary, data);
}

// Takes an announcement back.
void withdraw(const std::u16string& valueName) {
    platform::registry::RegistryKey attachments;
    if (openAnnouncements(attachments)) {
        attachments.deleteValue(valueName);
    }
}

} // namespace

void announceAttachment(const std::u16string& cleanedName, const std::u16string& attachmentName,
                        const std::u16string& messageIdHex, const std::filesystem::path& copy) {
    // The name goes through the ANSI code page and back as the desktop
    // watcher expects it.
    announce(cleanedName,
             {messageIdHex, wide(narrow(attachmentName)), u"", vestrel::pathText(copy.native())});
}

void announceMessageCopy(const std::u16string& messageIdHex, const std::filesystem::path& copy) {
    announce(wide(std::string(platform::shell::kMessageCopyName)),
             {u"", u"", vestrel::makeMessageUrl(messageIdHex), vestrel::pathText(copy.native())});
}

void announceContactCard(const std::u16string& address) {
    announce(wide(std::string(platform::shell::kContactCardCopyName)),
             {u"", u"", vestrel::makeSmtpUrl(address)});
}

void withdrawContactCard() {
    withdraw(wide(std::string(platform::shell::kContactCardCopyName)));
}

bool OutlookAutomation::openAttachment(MAPIManager* manager, const std::u16string& attachmentName,
                                       const std::u16string& messageIdHex) {
    std::shared_ptr<MailClient> client = mailClient();
    if (manager == nullptr || !client || !isHexEntryId(messageIdHex)) {
        return false;
    }
    const std::vector<BYTE> id = bytesOfHex(messageIdHex);
    MapiRef<IMessage> message;
    if (manager->openEntry(static_cast<ULONG>(id.size()), id.data(), message.outAs<IUnknown>()) !=
        nullptr) {
        return false;
    }
    MAPIBufferHolder<SPropValue> hasAttach;
    if (FAILED(HrGetOneProp(message.get(), PR_HASATTACH, hasAttach.out())) ||
        hasAttach->ulPropTag != PR_HASATTACH || hasAttach->Value.b == 0) {
        return false;
    }
    MapiRef<IMAPITable> table;
    const ULONG columns[] = {PR_ATTACH_NUM, PR_ATTACH_METHOD};
    SPropTagArray tags{2, columns};
    RowSetHolder rows;
    if (FAILED(message->GetAttachmentTable(MAPI_DEFERRED_ERRORS, table.out())) ||
        FAILED(HrQueryAllRows(table.get(), &tags, nullptr, nullptr, 0, rows.out()))) {
        return false;
    }
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SRow& row = rows->aRow[i];
        if (row.cValues < 2 || row.lpProps[0].ulPropTag != PR_ATTACH_NUM) {
            continue;
        }
        const bool embedded = row.lpProps[1].ulPropTag == PR_ATTACH_METHOD &&
                              row.lpProps[1].Value.l == static_cast<LONG>(ATTACH_EMBEDDED_MSG);
        MapiRef<IAttach> attach;
        if (FAILED(message->OpenAttach(static_cast<ULONG>(row.lpProps[0].Value.l), nullptr,
                                       embedded ? 0 : MAPI_DEFERRED_ERRORS, attach.out()))) {
            continue;
        }
        const std::optional<std::u16string> display = textProp(attach.get(), PR_DISPLAY_NAME_A);
        std::optional<std::u16string> file = textProp(attach.get(), PR_ATTACH_LONG_FILENAME_A);
        if (!file) {
            file = textProp(attach.get(), PR_ATTACH_FILENAME_A);
        }
        const bool matches = display ? sameIgnoringCase(*display, attachmentName)
                                     : file && sameIgnoringCase(*file, attachmentName);
        if (!matches) {
            continue;
        }
        std::filesystem::path folder;
        if (!makeAttachmentFolder(folder)) {
            continue;
        }
        std::u16string cleaned;
        cleanFileName(file ? *file : display.value_or(u""), cleaned);
        const std::filesystem::path path = folder / (narrow(cleaned) + (embedded ? ".txt" : ""));
        if (!saveAttachment(attach.get(), path, embedded)) {
            continue;
        }
        // Told before the desktop's program can show the copy.
        announceAttachment(cleaned, attachmentName, messageIdHex, path);
        const bool opened = client->openFile(path.string());
        if (!opened) {
            // Only an attachment that was opened stays announced.
            withdraw(cleaned);
            outlookAgentLogger().warn(u"Cannot open the saved attachment " + cleaned);
        }
        return opened;
    }
    return false;
}

} // namespace orvane
