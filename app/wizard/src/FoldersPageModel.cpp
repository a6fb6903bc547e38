#include "orvane/wizard/FoldersPageModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/ProgramStrings.h"
#include "orvane/wizard/WizardSheetModel.h"

#include <algorithm>
#include <string>

namespace orvane::wizard {
namespace {

constexpr int kErrorTrollFolders = 32850;
constexpr int kErrorFoldersOf = 32851;
constexpr int kErrorStoringFolders = 32852;
constexpr int kErrorSettingProfile = 32855;
constexpr int kSeveralFolders = 57695;
constexpr int kNoFolders = 57696;
constexpr int kOneFolder = 57697;

// The client refuses a profile change this way when it could not start.
vestrel::BaseError* launchFailure(vestrel::BaseError* error) {
    for (vestrel::BaseError* e = error; e != nullptr; e = e->getPreviousError()) {
        if (e->getPackage() == u"com.vestrel.outlook" && e->getId() == u"failureLaunchingOutlook") {
            return e;
        }
    }
    return nullptr;
}

std::u16string replaceCount(std::u16string text, int count) {
    const std::size_t at = text.find(u"%d");
    if (at != std::u16string::npos) {
        std::string digits = std::to_string(count);
        text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
    }
    return text;
}

} // namespace

bool FoldersPageModel::activate() {
    folders_.clear();
    if (sheet_.emailAgent() != nullptr && !checkMailClient()) {
        return false;
    }
    loading_ = true;
    return true;
}

bool FoldersPageModel::checkMailClient() {
    bool running = false;
    while (!running) {
        EmailAgent* agent = sheet_.emailAgent();
        if (agent == nullptr) {
            return true;
        }
        bool answer = false;
        running = agent->isEmailClientRunning(answer) == nullptr && answer;
        if (!running) {
            if (!sheet_.host().askForMailClient(sheet_.oldSystem())) {
                sheet_.end(WizardResult::kCancelled);
                return false;
            }
            if (!sheet_.oldSystem()) {
                // Its answer tells nothing: the profile change below does.
                (void)agent->setEmailClientRunning();
                running = true;
            }
        }
        if (sheet_.emailAgent() == nullptr) {
            return true;
        }
        sheet_.beforeProfileChange();
        if (vestrel::BaseError* error = sheet_.emailAgent()->setTrollProfile(profileName_)) {
            if (vestrel::BaseError* launch = launchFailure(error)) {
                sheet_.host().report(launch);
                running = false;
            } else {
                sheet_.host().report(new app::DMUI_CError(kErrorSettingProfile, error));
            }
        }
    }
    return true;
}

bool FoldersPageModel::load() {
    const bool loaded = fetchTree();
    loading_ = false;
    if (!loaded) {
        folders_.clear();
        sheet_.end(WizardResult::kFailed);
    }
    return loaded;
}

bool FoldersPageModel::fetchTree() {
    folders_.clear();
    if (sheet_.emailAgent() == nullptr) {
        return true;
    }
    // Breadth first: one request per folder, in the order folders appear.
    int parent = -1;
    while (true) {
        EmailAgent* agent = sheet_.emailAgent();
        if (agent == nullptr) {
            return false;
        }
        std::vector<FolderRecord> children;
        FolderRecord parentRecord;
        if (parent >= 0) {
            parentRecord = folders_[parent].record;
        }
        if (vestrel::BaseError* error =
                agent->getFoldersOf(parent >= 0 ? &parentRecord : nullptr, children)) {
            sheet_.host().report(new app::DMUI_CError(kErrorFoldersOf, error));
            return false;
        }
        for (FolderRecord& record : children) {
            EmailFolder folder;
            folder.record = std::move(record);
            folder.parent = parent;
            const int index = static_cast<int>(folders_.size());
            folder.topLevel = parent >= 0 ? folders_[parent].topLevel : index;
            folders_.push_back(std::move(folder));
            if (parent >= 0) {
                folders_[parent].children.push_back(index);
            }
        }
        auto next = std::find_if(folders_.begin(), folders_.end(),
                                 [](const EmailFolder& f) { return !f.visited; });
        if (next == folders_.end()) {
            break;
        }
        next->visited = true;
        parent = static_cast<int>(next - folders_.begin());
    }
    EmailAgent* agent = sheet_.emailAgent();
    if (agent == nullptr) {
        return false;
    }
    std::vector<FolderRecord> watched;
    if (vestrel::BaseError* error = agent->getTrollFolders(watched)) {
        sheet_.host().report(new app::DMUI_CError(kErrorTrollFolders, error));
        return false;
    }
    for (const FolderRecord& record : watched) {
        auto found = std::find_if(folders_.begin(), folders_.end(), [&](const EmailFolder& f) {
            return f.record.entryIdHex == record.entryIdHex;
        });
        if (found != folders_.end()) {
            found->selected = true;
        }
    }
    return true;
}

std::vector<int> FoldersPageModel::topLevel() const {
    std::vector<int> result;
    for (int i = 0; i < static_cast<int>(folders_.size()); ++i) {
        if (folders_[i].parent < 0) {
            result.push_back(i);
        }
    }
    return result;
}

std::vector<int> FoldersPageModel::expandedTopLevel() const {
    std::vector<int> result;
    for (int top : topLevel()) {
        const bool ticked =
            std::any_of(folders_.begin(), folders_.end(),
                        [top](const EmailFolder& f) { return f.topLevel == top && f.selected; });
        if (ticked) {
            result.push_back(top);
        }
    }
    return result;
}

void FoldersPageModel::setExpanded(int index, bool expanded) {
    if (index < 0 || index >= static_cast<int>(folders_.size())) {
        return;
    }
    if (!openedByUser_) {
        // From the tree as the user saw it open.
        for (int open : expandedTopLevel()) {
            open_.insert(folders_[open].record.entryIdHex);
        }
        openedByUser_ = true;
    }
    const std::u16string& id = folders_[index].record.entryIdHex;
    if (expanded) {
        open_.insert(id);
    } else {
        open_.erase(id);
    }
}

std::vector<int> FoldersPageModel::expandedFolders() const {
    if (!openedByUser_) {
        return expandedTopLevel();
    }
    std::vector<int> result;
    for (int i = 0; i < static_cast<int>(folders_.size()); ++i) {
        if (open_.count(folders_[i].record.entryIdHex) != 0) {
            result.push_back(i);
        }
    }
    return result;
}

void FoldersPageModel::setTicked(int index, bool ticked) {
    if (index >= 0 && index < static_cast<int>(folders_.size())) {
        folders_[index].selected = ticked;
    }
}

void FoldersPageModel::tickByUser(int index, bool ticked) {
    if (index < 0 || index >= static_cast<int>(folders_.size())) {
        return;
    }
    if (folders_[index].parent >= 0) {
        setTicked(index, ticked);
        return;
    }
    for (EmailFolder& folder : folders_) {
        if (folder.topLevel == index) {
            folder.selected = ticked;
        }
    }
}

void FoldersPageModel::tickAll(bool ticked) {
    if (folders_.empty()) {
        sheet_.host().beep();
        return;
    }
    for (EmailFolder& folder : folders_) {
        folder.selected = ticked;
    }
}

void FoldersPageModel::collectTicked(int index, std::vector<std::u16string>& names) const {
    const EmailFolder& folder = folders_[index];
    // A store's own line holds its folders and is none itself: its tick
    // stands for theirs, and their names say whose they are.
    const bool storeLine = folder.parent < 0 && !folder.children.empty();
    if (folder.selected && !storeLine) {
        if (folder.parent < 0) {
            names.push_back(folder.record.name);
        } else {
            names.push_back(folder.record.name + u" [" + folders_[folder.topLevel].record.name +
                            u"]");
        }
    }
    for (int child : folder.children) {
        collectTicked(child, names);
    }
}

FolderSummary FoldersPageModel::summary() const {
    FolderSummary summary;
    if (folders_.empty()) {
        return summary;
    }
    std::vector<std::u16string> names;
    for (int top : topLevel()) {
        collectTicked(top, names);
    }
    if (names.empty()) {
        summary.kind = FolderSummary::Kind::kNone;
        summary.text = app::loadString(kNoFolders);
    } else if (names.size() == 1) {
        summary.kind = FolderSummary::Kind::kOne;
        summary.text = app::loadString(kOneFolder) + names.front();
    } else {
        summary.kind = FolderSummary::Kind::kSeveral;
        summary.text =
            replaceCount(app::loadString(kSeveralFolders), static_cast<int>(names.size()));
        for (std::size_t i = 0; i < names.size(); ++i) {
            summary.names += (i == 0 ? u"" : u", ") + names[i];
        }
    }
    return summary;
}

int FoldersPageModel::buttons() const {
    if (loading_) {
        return kNoButtons;
    }
    // Gathering no folder at all would end at once and count as done.
    if (summary().kind == FolderSummary::Kind::kNone) {
        return kBackButton;
    }
    return kBackButton | kNextButton;
}

void FoldersPageModel::next() {
    EmailAgent* agent = sheet_.emailAgent();
    if (agent == nullptr || folders_.empty()) {
        return;
    }
    std::vector<FolderRecord> ticked;
    for (const EmailFolder& folder : folders_) {
        if (folder.selected) {
            ticked.push_back(folder.record);
        }
    }
    sheet_.beforeFoldersChange();
    if (vestrel::BaseError* error = agent->setTrollFolders(ticked)) {
        sheet_.host().report(new app::DMUI_CError(kErrorStoringFolders, error));
    }
}

} // namespace orvane::wizard
