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
// A path may begin with "~" or "$HOME" (the user's home folder), and one
// that is not absolute is taken from the settings file's own folder, as a
// person writing the file by hand means it.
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
// problems ("line 3: ..."). Relative paths are taken from folder; with none
// they stay relative.
std::vector<ProfileSetting> parseProfileSettings(const std::string& text,
                                                 std::vector<std::string>* problems = nullptr,
                                                 const std::filesystem::path& folder = {});

// A path as written in the settings: "~" and "$HOME" (or "${HOME}") at its
// start are the home folder, and a relative path is below folder.
std::filesystem::path settingsPath(const std::string& written, const std::filesystem::path& folder);

// The user's settings file: $XDG_CONFIG_HOME/orvane/mail-profiles.conf
// (else ~/.config/orvane/...), beside the user's registry hive.
std::filesystem::path profileSettingsFile();

// The profiles of a settings file; a missing, unreadable or oversized file
// gives none. Its relative paths are taken from the file's folder.
std::vector<ProfileSetting> readProfileSettings(const std::filesystem::path& settings,
                                                std::vector<std::string>* problems = nullptr);

} // namespace orvane::platform::mapi::maildir
