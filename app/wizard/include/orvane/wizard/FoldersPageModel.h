#pragma once

// The folders page: makes sure the mail client runs, tells the agent the
// profile, loads the whole folder tree level by level, preselects the
// folders the agent already watches and stores the ticked ones.

#include "orvane/server/FolderRecord.h"

#include <set>
#include <string>
#include <vector>

namespace orvane::wizard {

class WizardSheetModel;

struct EmailFolder {
    FolderRecord record;
    bool selected = false;
    bool visited = false;
    // Indexes into the page's folders; -1 for a top-level folder.
    int parent = -1;
    int topLevel = -1;
    std::vector<int> children;
};

struct FolderSummary {
    enum class Kind { kEmpty, kNone, kOne, kSeveral };
    Kind kind = Kind::kEmpty;
    // The label's text and the list of names ("" when the list is hidden).
    std::u16string text;
    std::u16string names;
};

class FoldersPageModel {
public:
    explicit FoldersPageModel(WizardSheetModel& sheet) : sheet_(sheet) {}

    void setProfileName(std::u16string name) { profileName_ = std::move(name); }
    const std::u16string& profileName() const { return profileName_; }

    // Activation: forgets the tree, checks the mail client and sets the
    // profile. False when the user gave up and the wizard has ended.
    bool activate();
    // Loads the tree and the preselection; on failure the wizard ends as
    // failed and the answer is false.
    bool load();
    bool loading() const { return loading_; }

    // In the order the folders were created: parents before children.
    const std::vector<EmailFolder>& folders() const { return folders_; }
    std::vector<int> topLevel() const;
    // Top-level folders with a tick at or below them.
    std::vector<int> expandedTopLevel() const;
    // The user opened or closed a folder of the tree.
    void setExpanded(int index, bool expanded);
    // The folders to show open: once the user opened or closed one, those
    // the user left open, also after Back and Next loaded the tree again;
    // before, expandedTopLevel.
    std::vector<int> expandedFolders() const;

    void setTicked(int index, bool ticked);
    // The user's tick on an item: a top-level item is a mail store, whose
    // tick stands for every folder in it (the page says it gathers the
    // subfolders too), so its folders take the same tick; a folder's own
    // tick is its alone.
    void tickByUser(int index, bool ticked);
    // Select All / Clear All; beeps on an empty tree.
    void tickAll(bool ticked);

    FolderSummary summary() const;
    // Back and Next once loaded; after the first change of a tick, Next
    // only while a folder is ticked (or when there is no tree to choose
    // from).
    int buttons() const;
    // Stores the ticked folders as the ones to watch.
    void next();

private:
    bool checkMailClient();
    bool fetchTree();
    void collectTicked(int index, std::vector<std::u16string>& names) const;

    WizardSheetModel& sheet_;
    std::u16string profileName_;
    std::vector<EmailFolder> folders_;
    bool loading_ = false;
    // The folders the user left open, by entry id: the tree is loaded anew
    // on each visit of the page.
    std::set<std::u16string> open_;
    bool openedByUser_ = false;
};

} // namespace orvane::wizard
