#pragma once

// One message store of the logged-on session with its mail folders.

#include "orvane/mailweir/MAPIFolderList.h"

#include <cstdint>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IMsgStore.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>

namespace orvane {

// What kind of account a store belongs to; a web-mail store's folders are
// shown in the mail client before they are read, and web-mail and IMAP
// messages whose body is not downloaded yet are skipped.
enum AccountKind : std::int32_t { kWebMailAccount = 0, kImapAccount = 1, kOtherAccount = 2 };

class MAPIMessageStore {
public:
    MAPIMessageStore(std::u16string name, platform::mapi::ULONG cbEntryId,
                     const platform::mapi::BYTE* entryId);
    ~MAPIMessageStore();
    MAPIMessageStore(const MAPIMessageStore&) = delete;
    MAPIMessageStore& operator=(const MAPIMessageStore&) = delete;

    vestrel::BaseError* open(bool online);
    vestrel::BaseError* reopen(bool online);
    int close();
    vestrel::BaseError* openEntry(platform::mapi::ULONG cbEntryId,
                                  const platform::mapi::BYTE* entryId,
                                  platform::mapi::IUnknown** object);

    const std::u16string& getName() const { return name_; }
    const std::u16string& getEntryIdHex() const { return entryIdHex_; }
    const std::vector<platform::mapi::BYTE>& entryId() const { return entryId_; }
    const std::vector<platform::mapi::BYTE>& receiveFolderId() const { return receiveFolderId_; }
    // Borrowed; null while closed.
    platform::mapi::IMsgStore* store() const { return store_; }
    MAPIFolderList& folders() { return folders_; }
    const MAPIFolderList& folders() const { return folders_; }
    bool isOpened() const { return opened_; }
    // The last open failed for a reason the session could tell (a profile's
    // store whose folder does not exist, say), not for the moment alone.
    bool isUnavailable() const { return unavailable_; }
    AccountKind accountKind() const { return accountKind_; }

private:
    void readAccountKind();
    // What the session tells of why the store did not open goes into the error's text.
    void explainOpenFailure(platform::mapi::IMAPISession& session, platform::mapi::HRESULT hr,
                            vestrel::BaseError& error);
    vestrel::BaseError* peekReceiveFolder();

    std::vector<platform::mapi::BYTE> entryId_;
    std::u16string name_;
    std::u16string entryIdHex_;
    platform::mapi::IMsgStore* store_ = nullptr;
    std::vector<platform::mapi::BYTE> receiveFolderId_;
    MAPIFolderList folders_;
    bool opened_ = false;
    bool unavailable_ = false;
    bool builtOnline_ = false;
    bool builtOffline_ = false;
    AccountKind accountKind_ = kOtherAccount;
};

} // namespace orvane
