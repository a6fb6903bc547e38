#pragma once

// The setup wizard as a whole: its pages in order, the data server it talks
// to, the mail agent the pages work on, and how it ended.

#include "orvane/server/EmailAgent.h"
#include "orvane/server/VovavAroziProxy.h"
#include "orvane/wizard/FoldersPageModel.h"
#include "orvane/wizard/ProfilePageModel.h"
#include "orvane/wizard/ProgressPageModel.h"
#include "orvane/wizard/WizardHost.h"
#include "vestrel/Ref.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::wizard {

enum class WizardPage { kIntro, kProfile, kFolders, kStartTroll, kProgress, kDone };

// How the wizard ended. Only kCompleted counts as a finished setup.
enum class WizardResult { kRunning, kCompleted, kCancelled, kFailed };

enum class CloseAnswer { kRefused, kStay, kClose };

class WizardSheetModel {
public:
    // With setupPages false the wizard holds the conclusion page alone.
    WizardSheetModel(WizardHost& host, VovavAroziProxy* proxy, bool setupPages,
                     bool oldSystem = false);
    WizardSheetModel(const WizardSheetModel&) = delete;
    WizardSheetModel& operator=(const WizardSheetModel&) = delete;

    // Takes the proxy of a new connection. Everything bound to the old one
    // goes first; the agents are fetched again. Null (a failed reconnect)
    // leaves the wizard without proxy and agent.
    void setProxy(VovavAroziProxy* proxy);
    VovavAroziProxy* proxy() const { return proxy_.get(); }
    EmailAgent* emailAgent() const { return emailAgent_.get(); }
    // The desktop's mail client the folders page asks about and starts,
    // for the mail agent of this and every later connection.
    void setMailClientProgram(std::shared_ptr<MailClientProgram> program);

    const std::vector<WizardPage>& pages() const { return pages_; }
    bool hasPage(WizardPage page) const;

    ProfilePageModel& profilePage() { return profilePage_; }
    FoldersPageModel& foldersPage() { return foldersPage_; }
    ProgressPageModel& progressPage() { return progressPage_; }
    WizardHost& host() { return host_; }
    bool oldSystem() const { return oldSystem_; }

    // The Cancel button: asks; true when the wizard ends.
    bool requestCancel();
    // The window's close box: refused with a beep while gathering.
    CloseAnswer requestClose();
    // Finish on the conclusion page.
    void finish();
    // A page ends the wizard; kCancelled and kFailed mark it cancelled.
    void end(WizardResult result);
    // The progress page asks for the folders page again.
    void showFoldersPage();
    // The gathering completed: a minimised wizard comes back to the front.
    void bringBack();

    // Called by the folders page before it changes the mail agent's profile
    // or chosen folders: the first call keeps what both were, and a wizard
    // that ends without completing writes back what it changed, so that a
    // cancelled setup leaves the mail gathered, and the new mail followed,
    // as they were before it opened.
    void beforeProfileChange();
    void beforeFoldersChange();

    // What the frame stores after the setup run: the mail agent's
    // "SetupCompletedSuccessfully", true only when the wizard completed.
    void storeSetupResult();

    bool cancelled() const { return cancelled_; }
    bool ended() const { return result_ != WizardResult::kRunning; }
    WizardResult result() const { return result_; }

    // Set by the screen: called once when the wizard ends, when the
    // folders page is to be shown, and when the wizard is to come back.
    std::function<void(WizardResult)> onEnd;
    std::function<void()> onShowFolders;
    std::function<void()> onBringBack;

private:
    struct KeptChoice {
        std::u16string profile;
        std::vector<FolderRecord> folders;
        bool foldersRead = false;
        bool profileChanged = false;
        bool foldersChanged = false;
    };

    void fetchEmailAgent();
    KeptChoice* keepChoice();
    void restoreChoice();

    WizardHost& host_;
    bool oldSystem_;
    vestrel::Ref<VovavAroziProxy> proxy_;
    std::unique_ptr<EmailAgent> emailAgent_;
    std::shared_ptr<MailClientProgram> mailClient_;
    std::vector<WizardPage> pages_;
    ProfilePageModel profilePage_;
    FoldersPageModel foldersPage_;
    ProgressPageModel progressPage_;
    bool cancelled_ = false;
    WizardResult result_ = WizardResult::kRunning;
    std::optional<KeptChoice> kept_;
};

} // namespace orvane::wizard
