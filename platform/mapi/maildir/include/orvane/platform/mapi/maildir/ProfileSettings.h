#pragma once

// The mail profiles of the user: a small settings file where every profile
// names one or more Maildir++ folders as its message stores and, optionally,
// a vCard file as its address book. The first store is the profile's
// default store, the one mail is received into (its Inbox) and sent from
// (its Sent folder); the others are archives.
//
//   # comment
//   [Work]
//   default = yes
//   store Work mail = /home/user/Maildir
//   store Archive = /home/user/Archive
//   address book = /home/user/contacts.vcf
//
// Read by the crawler, which gathers the stores, and by the desktop
// watcher, which leaves them alone.

#include <filesystem>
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

// The user's settings file: $XDG_CONFIG_HOME/orvane/mail-profiles.conf
// (else ~/.config/orvane/...), beside the user's registry hive.
std::filesystem::path profileSettingsFile();

// The profiles of a settings file; a missing, unreadable or oversized file
// gives none.
std::vector<ProfileSetting> readProfileSettings(const std::filesystem::path& settings);

} // namespace orvane::platform::mapi::maildir
