#pragma once

// The profile page: the mail profiles the agent reports, in the order the
// list shows them, and the one chosen in advance.

#include <string>
#include <vector>

namespace orvane::wizard {

class WizardSheetModel;

class ProfilePageModel {
public:
    explicit ProfilePageModel(WizardSheetModel& sheet) : sheet_(sheet) {}

    // Reads the profiles and the default one. count and lastName are left
    // alone without proxy or agent; count is 0 from the first request on,
    // and lastName ends as the last profile reported. False on failure
    // (reported).
    bool loadProfiles(int& count, std::u16string& lastName);

    // The profiles as the list shows them: sorted, ignoring case.
    std::vector<std::u16string> entries() const;
    // The entry chosen in advance, -1 for none: the default profile by
    // exact name (ignoring case), else the first entry after the first one
    // that begins with it, searching round to the first one last.
    int preselected() const;
    // Back, and Next once an entry is chosen.
    static int buttons(int selected);
    // Next: hands the chosen entry to the folders page.
    void next(int selected);

    const std::u16string& defaultProfile() const { return defaultProfile_; }

private:
    WizardSheetModel& sheet_;
    std::vector<std::u16string> profiles_;
    std::u16string defaultProfile_;
};

} // namespace orvane::wizard
