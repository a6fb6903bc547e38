#pragma once

// Real mail on disk: every profile of a small settings file names one or
// more Maildir++ folders as its message stores and, optionally, a vCard
// file as its address book. The first store is the profile's default store,
// the one mail is received into (its Inbox) and sent from (its Sent folder);
// the others are archives.
//
//   # comment
//   [Work]
//   default = yes
//   store Work mail = /home/user/Maildir
//   store Archive = /home/user/Archive
//   address book = /home/user/contacts.vcf
//
// Messages are parsed with GMime; their entry identifiers come from the
// unique part of their file names, so they stay the same across runs and
// flag changes. Store notifications come from inotify on every folder's
// new/ and cur/.

#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IProfAdmin.h"
#include "orvane/platform/mapi/Mapi.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::mapi::maildir {

struct StoreSetting {
    std::string displayName;
    std::filesystem::path root;
};

struct ProfileSetting {
    std::string name;
    bool isDefault = false;
    std::vector<StoreSetting> stores;
    std::filesystem::path addressBook;
};

// Parses the settings text. Lines it cannot read are left out and named in
// problems ("line 3: ...").
std::vector<ProfileSetting> parseProfileSettings(const std::string& text,
                                                 std::vector<std::string>* problems = nullptr);

class MaildirProvider : public Provider {
public:
    explicit MaildirProvider(std::vector<ProfileSetting> profiles);
    // Reads the settings file; a missing or unreadable file gives no profiles.
    static std::shared_ptr<MaildirProvider> fromFile(const std::filesystem::path& settings);
    ~MaildirProvider() override;

    HRESULT logon(const std::string& profile, ULONG flags, IMAPISession** session) override;
    HRESULT adminProfiles(IProfAdmin** admin) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace orvane::platform::mapi::maildir
