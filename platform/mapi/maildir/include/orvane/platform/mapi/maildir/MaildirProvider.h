#pragma once

// Real mail on disk: the stores of the user's mail profiles
// (ProfileSettings.h).
//
// Messages are parsed with GMime; their entry identifiers come from the
// unique part of their file names, so they stay the same across runs and
// flag changes. Store notifications come from inotify on every folder's
// new/ and cur/.

#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IProfAdmin.h"
#include "orvane/platform/mapi/Mapi.h"
#include "orvane/platform/mapi/maildir/ProfileSettings.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::mapi::maildir {

class MaildirProvider : public Provider {
public:
    // lookFolder keeps, between runs, what each folder was like when a crawl
    // last listed it, so that a catch-up does not list the folders that did
    // not change since; empty, every folder is listed each time.
    explicit MaildirProvider(std::vector<ProfileSetting> profiles,
                             const std::filesystem::path& lookFolder = {});
    // What is wrong in the settings file, one text per problem, each naming
    // the file and the line.
    using ProblemReport = std::function<void(const std::string&)>;

    // The profiles of the settings file as it is at each logon and each
    // listing of the profiles: a file changed since it was last read (its
    // time, size or identity) is read again. A missing or unreadable file
    // gives no profiles; a file with lines that cannot be read keeps the
    // profiles of its last reading that had none, and each such line is
    // reported (at the first reading the lines that can be read count).
    static std::shared_ptr<MaildirProvider> fromFile(const std::filesystem::path& settings,
                                                     const std::filesystem::path& lookFolder = {},
                                                     ProblemReport report = {});
    ~MaildirProvider() override;

    HRESULT logon(const std::string& profile, ULONG flags, IMAPISession** session) override;
    HRESULT adminProfiles(IProfAdmin** admin) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace orvane::platform::mapi::maildir
