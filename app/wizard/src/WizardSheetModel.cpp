#include "orvane/wizard/WizardSheetModel.h"

#include "orvane/app/DMUI_CError.h"

#include <algorithm>
#include <utility>

namespace orvane::wizard {
namespace {

constexpr int kErrorListingEmailAgents = 32849;
constexpr int kErrorStoringFolders = 32852;
constexpr int kErrorSettingProfile = 32855;

} // namespace

WizardSheetModel::WizardSheetModel(WizardHost& host, VovavAroziProxy* proxy, bool setupPages,
                                   bool oldSystem)
    : host_(host), oldSystem_(oldSystem), profilePage_(*this), foldersPage_(*this),
      progressPage_(*this) {
    setProxy(proxy);
    if (!setupPages) {
        pages_ = {WizardPage::kDone};
        return;
    }
    pages_ = {WizardPage::kIntro,      WizardPage::kProfile,  WizardPage::kFolders,
              WizardPage::kStartTroll, WizardPage::kProgress, WizardPage::kDone};
    int count = 0;
    std::u16string name;
    if (proxy_ && emailAgent_) {
        profilePage_.loadProfiles(count, name);
    }
    if (count <= 1) {
        pages_.erase(std::find(pages_.begin(), pages_.end(), WizardPage::kProfile));
        foldersPage_.setProfileName(name);
    }
}

void WizardSheetModel::setProxy(VovavAroziProxy* proxy) {
    // Agents keep their proxy alive; drop them before the proxy so nothing
    // is left talking to a server we have left.
    progressPage_.dropAgents();
    emailAgent_.reset();
    proxy_ = vestrel::Ref<VovavAroziProxy>::retain(proxy);
    if (proxy_) {
        fetchEmailAgent();
    }
}

void WizardSheetModel::fetchEmailAgent() {
    std::vector<EmailAgent> agents;
    if (vestrel::BaseError* error = proxy_->getEmailAgents(agents)) {
        host_.report(new app::DMUI_CError(kErrorListingEmailAgents, error));
        return;
    }
    if (!agents.empty()) {
        emailAgent_ = std::make_unique<EmailAgent>(agents.front());
        emailAgent_->setMailClientProgram(mailClient_);
    }
}

void WizardSheetModel::setMailClientProgram(std::shared_ptr<MailClientProgram> program) {
    mailClient_ = std::move(program);
    if (emailAgent_) {
        emailAgent_->setMailClientProgram(mailClient_);
    }
}

bool WizardSheetModel::hasPage(WizardPage page) const {
    return std::find(pages_.begin(), pages_.end(), page) != pages_.end();
}

bool WizardSheetModel::requestCancel() {
    if (!host_.confirmExit()) {
        return false;
    }
    end(WizardResult::kCancelled);
    return true;
}

CloseAnswer WizardSheetModel::requestClose() {
    if (progressPage_.gathering()) {
        host_.beep();
        return CloseAnswer::kRefused;
    }
    if (!host_.confirmExit()) {
        return CloseAnswer::kStay;
    }
    end(WizardResult::kCancelled);
    return CloseAnswer::kClose;
}

void WizardSheetModel::finish() {
    end(WizardResult::kCompleted);
}

void WizardSheetModel::end(WizardResult result) {
    if (ended()) {
        return;
    }
    if (result != WizardResult::kCompleted) {
        cancelled_ = true;
        restoreChoice();
    }
    result_ = result;
    if (onEnd) {
        onEnd(result);
    }
}

WizardSheetModel::KeptChoice* WizardSheetModel::keepChoice() {
    if (!kept_ && emailAgent_) {
        KeptChoice kept;
        if (emailAgent_->getTrollProfile(kept.profile) != nullptr) {
            kept.profile.clear();
        }
        kept.foldersRead = emailAgent_->getTrollFolders(kept.folders) == nullptr;
        kept_ = std::move(kept);
    }
    return kept_ ? &*kept_ : nullptr;
}

void WizardSheetModel::beforeProfileChange() {
    if (KeptChoice* kept = keepChoice()) {
        kept->profileChanged = true;
    }
}

void WizardSheetModel::beforeFoldersChange() {
    if (KeptChoice* kept = keepChoice()) {
        kept->foldersChanged = true;
    }
}

// The profile goes back first: its session's watch then takes the folders
// written back after it.
void WizardSheetModel::restoreChoice() {
    if (!kept_ || !emailAgent_) {
        return;
    }
    const KeptChoice kept = std::move(*kept_);
    kept_.reset();
    if (kept.profileChanged) {
        if (vestrel::BaseError* error = emailAgent_->setTrollProfile(kept.profile)) {
            host_.report(new app::DMUI_CError(kErrorSettingProfile, error));
        }
    }
    if (kept.foldersChanged && kept.foldersRead) {
        if (vestrel::BaseError* error = emailAgent_->setTrollFolders(kept.folders)) {
            host_.report(new app::DMUI_CError(kErrorStoringFolders, error));
        }
    }
}

void WizardSheetModel::storeSetupResult() {
    if (!emailAgent_) {
        return;
    }
    if (vestrel::BaseError* error =
            emailAgent_->setSetupCompleted(result_ == WizardResult::kCompleted)) {
        host_.report(error);
    }
}

void WizardSheetModel::showFoldersPage() {
    if (onShowFolders) {
        onShowFolders();
    }
}

void WizardSheetModel::bringBack() {
    if (onBringBack) {
        onBringBack();
    }
}

} // namespace orvane::wizard
