#include "orvane/mailweir/MAPIMessageStore.h"

#include "CrawlInternals.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/MailClientControl.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <cstddef>
#include <cstdint>
#include <orvane/platform/mapi/IMAPIFolder.h>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <vestrel/TextEncoding.h>

namespace orvane {

using namespace platform::mapi;

MAPIMessageStore::MAPIMessageStore(std::u16string name, ULONG cbEntryId, const BYTE* entryId)
    : entryId_(entryId, entryId + cbEntryId), name_(std::move(name)),
      entryIdHex_(entryIdToHex(cbEntryId, entryId)) {}

MAPIMessageStore::~MAPIMessageStore() {
    close();
}

void MAPIMessageStore::explainOpenFailure(IMAPISession& session, HRESULT hr,
                                          vestrel::BaseError& error) {
    MAPIBufferHolder<MAPIERROR> info;
    unavailable_ = SUCCEEDED(session.GetLastError(hr, 0, info.out())) && info.get() != nullptr &&
                   info->lpszError != nullptr;
    if (!unavailable_) {
        return;
    }
    error.setDefaultText(u"The mail store \"" + name_ + u"\" cannot be opened: " +
                         vestrel::fromNarrow(info->lpszError, vestrel::kEncodingUtf8));
}

vestrel::BaseError* MAPIMessageStore::open(bool online) {
    bool buildFolders = false;
    if (online) {
        buildFolders = !builtOnline_;
        builtOnline_ = true;
    } else {
        buildFolders = !builtOnline_ && !builtOffline_;
        builtOffline_ = true;
    }
    if (store_ == nullptr) {
        IMAPISession* session = detail::currentSession();
        if (session == nullptr) {
            return newMAPIError(MAPI_E_END_OF_SESSION, errCantOpenMessageStore, name_);
        }
        unavailable_ = false;
        HRESULT hr = session->OpenMsgStore(0, static_cast<ULONG>(entryId_.size()), entryId_.data(),
                                           nullptr, MDB_NO_DIALOG | MAPI_DEFERRED_ERRORS, &store_);
        if (FAILED(hr)) {
            store_ = nullptr;
            vestrel::BaseError* error = newMAPIError(hr, errCantOpenMessageStore, name_);
            explainOpenFailure(*session, hr, *error);
            return error;
        }
        opened_ = true;
        readAccountKind();
        ULONG cb = 0;
        MAPIBufferHolder<BYTE> receive;
        if (SUCCEEDED(store_->GetReceiveFolder(nullptr, 0, &cb, receive.out(), nullptr)) &&
            receive.get() != nullptr) {
            receiveFolderId_.assign(receive.get(), receive.get() + cb);
        }
        if (accountKind_ == kWebMailAccount) {
            peekReceiveFolder();
        }
    }
    if (buildFolders) {
        // A store first met offline is walked again online on top of the
        // first walk's folders: a crawl may still point at those, and
        // look-ups find the newer ones, which the walk puts first.
        return folders_.init(this);
    }
    return nullptr;
}

vestrel::BaseError* MAPIMessageStore::reopen(bool online) {
    return open(online);
}

int MAPIMessageStore::close() {
    folders_.closeAll();
    if (opened_ && store_ != nullptr) {
        ULONG flags = LOGOFF_PURGE;
        store_->StoreLogoff(&flags);
        store_->Release();
    }
    store_ = nullptr;
    opened_ = false;
    return 0;
}

vestrel::BaseError* MAPIMessageStore::openEntry(ULONG cbEntryId, const BYTE* entryId,
                                                IUnknown** object) {
    ULONG type = 0;
    HRESULT hr = store_ == nullptr ? MAPI_E_END_OF_SESSION
                                   : store_->OpenEntry(cbEntryId, entryId, nullptr,
                                                       MAPI_DEFERRED_ERRORS, &type, object);
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadMessageStoreEntry, name_);
    }
    return nullptr;
}

// Web-mail and IMAP accounts are named in the mail profile's account
// settings; any other store, or a profile without them, is of the other kind.
void MAPIMessageStore::readAccountKind() {
    namespace registry = platform::registry;
    const std::u16string path =
        u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging "
        u"Subsystem\\Profiles\\" +
        MAPISessionManager::getProfileName() + u"\\9375CFF0413111d3B88A00104B2A6676";
    registry::RegistryKey accounts;
    if (registry::RegistryKey::root(registry::RootKey::currentUser)
            .open(path, registry::kKeyRead, accounts) != registry::kErrorSuccess) {
        return;
    }
    auto accountNameIs = [this](const registry::RegistryKey& key) {
        registry::RegistryValue value;
        if (key.queryValue(u"Account Name", value) != registry::kErrorSuccess) {
            return false;
        }
        // Zero-terminated UTF-16, bounded by the value's own size.
        std::u16string name;
        for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
            char16_t c = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
            if (c == 0) {
                break;
            }
            name += c;
        }
        return name == name_;
    };
    std::u16string subName;
    for (std::uint32_t i = 0; accounts.enumKey(i, subName) == registry::kErrorSuccess; ++i) {
        registry::RegistryKey account;
        if (accounts.open(subName, registry::kKeyRead, account) != registry::kErrorSuccess) {
            continue;
        }
        registry::RegistryValue value;
        if (account.queryValue(u"HTTP Server URL", value) == registry::kErrorSuccess &&
            accountNameIs(account)) {
            accountKind_ = kWebMailAccount;
        } else if (account.queryValue(u"IMAP Server", value) == registry::kErrorSuccess &&
                   accountNameIs(account)) {
            accountKind_ = kImapAccount;
        }
    }
}

vestrel::BaseError* MAPIMessageStore::peekReceiveFolder() {
    static const std::u16string kObject = u"PeekReceiveFolder";
    ULONG type = 0;
    MapiRef<IMAPIFolder> folder;
    HRESULT hr =
        store_->OpenEntry(static_cast<ULONG>(receiveFolderId_.size()), receiveFolderId_.data(),
                          nullptr, MAPI_DEFERRED_ERRORS, &type, folder.outAs<IUnknown>());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadTableContents, kObject);
    }
    MAPIBufferHolder<SPropValue> name;
    if (FAILED(hr = HrGetOneProp(folder.get(), PR_DISPLAY_NAME_A, name.out()))) {
        return newMAPIError(hr, errBadTableContents, kObject);
    }
    std::u16string folderName;
    if (vestrel::BaseError* error = getStringProp(*name.get(), folderName)) {
        return error;
    }
    showMailClientFolder(name_, folderName);
    return nullptr;
}

} // namespace orvane
