#include "orvane/wizard/ProgressPageModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/ProgramStrings.h"
#include "orvane/wizard/DurationText.h"
#include "orvane/wizard/WizardSheetModel.h"

#include <algorithm>
#include <string>

namespace orvane::wizard {
namespace {

constexpr int kErrorGathering = 32825;
constexpr int kErrorNoDatabase = 32828;
constexpr int kErrorStopping = 32856;
constexpr int kErrorListingFileAgents = 32857;
constexpr int kErrorStartingFiles = 32858;
constexpr int kErrorDiskFull = 32864;
constexpr int kCompleted = 57668;
constexpr int kEstimate = 57669;
constexpr int kAborted = 57679;
constexpr int kStarting = 57680;
constexpr int kOperationComplete = 57704;
constexpr std::int32_t kStopTask = 2;

int clampPercent(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 100));
}

bool mentionsDiskFull(vestrel::BaseError* error) {
    for (vestrel::BaseError* e = error; e != nullptr; e = e->getPreviousError()) {
        if (e->getId() == u"diskFull") {
            return true;
        }
    }
    return false;
}

std::u16string number(std::int64_t n) {
    std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

} // namespace

int SyncTask::percent() const {
    if (maxItemCount <= 0 || curItemCount <= 0) {
        return 0;
    }
    return clampPercent(curItemCount * 100 / maxItemCount);
}

void ProgressPageModel::dropAgents() {
    filesystemAgent_.reset();
}

void ProgressPageModel::activate() {
    completionShown_ = false;
    finished_ = false;
    filesystemAgent_.reset();
    if (VovavAroziProxy* proxy = sheet_.proxy()) {
        std::vector<FilesystemAgent> agents;
        if (vestrel::BaseError* error = proxy->getFilesystemAgents(agents)) {
            sheet_.host().report(new app::DMUI_CError(kErrorListingFileAgents, error));
        } else if (!agents.empty()) {
            filesystemAgent_ = std::make_unique<FilesystemAgent>(agents.front());
            if (vestrel::BaseError* error = filesystemAgent_->startTroll()) {
                sheet_.host().report(new app::DMUI_CError(kErrorStartingFiles, error));
            }
        }
    }
    if (EmailAgent* agent = sheet_.emailAgent()) {
        // The mail agent reports its own failures as task errors.
        (void)agent->startTroll();
    }
    tasks_.clear();
    shownPercent_ = 0;
    errorShowing_ = false;
    notAliveReported_ = false;
    reportedErrors_.clear();
    overall_ = 0;
    buttons_ = kNoButtons;
    cancelEnabled_ = false;
}

void ProgressPageModel::poll() {
    VovavAroziProxy* proxy = sheet_.proxy();
    if (proxy == nullptr || sheet_.ended()) {
        return;
    }
    TaskStatusList list;
    if (vestrel::BaseError* failure = proxy->getStatus(list)) {
        vestrel::Ref<vestrel::BaseError> cause = vestrel::Ref<vestrel::BaseError>::retain(failure);
        bool alive = false;
        if (proxy->isAlive(alive) == nullptr && alive) {
            if (!errorShowing_) {
                errorShowing_ = true;
                sheet_.host().report(new app::DMUI_CError(kErrorGathering, cause.get()));
            }
        } else if (!errorShowing_ && !notAliveReported_) {
            errorShowing_ = true;
            notAliveReported_ = true;
            sheet_.host().report(new app::DMUI_CError(kErrorNoDatabase, cause.get()));
            errorShowing_ = false;
        }
        return;
    }
    if (list.count() == 0) {
        listEmptied();
        return;
    }
    if (!handleErrors(list)) {
        return;
    }
    updateRows(list);
    updateSummary();
}

bool ProgressPageModel::counted() const {
    return finished_ || completionShown_ ||
           std::any_of(tasks_.begin(), tasks_.end(), [](const SyncTask& task) {
               return task.maxItemCount > 0 || task.state != TaskState::kRunning;
           });
}

bool ProgressPageModel::handleErrors(const TaskStatusList& list) {
    for (int i = 0; i < list.count(); ++i) {
        const TaskStatus& status = list.at(i);
        if (!status.hasError()) {
            continue;
        }
        if (errorShowing_) {
            return false;
        }
        vestrel::Ref<vestrel::BaseError> error =
            vestrel::Ref<vestrel::BaseError>::retain(status.getError());
        const std::u16string key =
            status.getAgentUrl() + u'\n' + status.getTaskId() + u'\n' + error->getId();
        if (reportedErrors_.insert(key).second) {
            errorShowing_ = true;
            const int text = mentionsDiskFull(error.get()) ? kErrorDiskFull : kErrorGathering;
            sheet_.host().report(new app::DMUI_CError(text, error.get()));
            errorShowing_ = false;
        }
        if (error->getSeverity() == vestrel::kSeverityFatal) {
            stop();
            sheet_.end(WizardResult::kFailed);
            return false;
        }
        if (sheet_.ended()) {
            return false;
        }
    }
    return true;
}

void ProgressPageModel::updateRows(const TaskStatusList& list) {
    auto named = [&list](const SyncTask& task) {
        for (int i = 0; i < list.count(); ++i) {
            if (list.at(i).getAgentUrl() == task.agentUrl &&
                list.at(i).getTaskId() == task.taskId) {
                return true;
            }
        }
        return false;
    };
    if (list.count() < static_cast<int>(tasks_.size())) {
        for (SyncTask& task : tasks_) {
            if (task.state != TaskState::kCompleted && !named(task)) {
                task.state = TaskState::kCompleted;
                task.curItemCount = task.maxItemCount;
                updateRow(task);
            }
        }
    }
    for (int i = 0; i < list.count(); ++i) {
        const TaskStatus& status = list.at(i);
        auto found = std::find_if(tasks_.begin(), tasks_.end(), [&](const SyncTask& t) {
            return t.agentUrl == status.getAgentUrl() && t.taskId == status.getTaskId();
        });
        int row = found == tasks_.end() ? -1 : static_cast<int>(found - tasks_.begin());
        if (!gathering_) {
            for (SyncTask& task : tasks_) {
                task.curItemCount = 0;
                task.maxItemCount = 0;
            }
            gathering_ = true;
        }
        if (row < 0) {
            row = addRow(status);
        }
        updateTask(row, status.getCurItemCount(), status.getMaxItemCount(),
                   status.getTimeRemaining(), status.getItemLabel() + status.getItemName());
    }
}

void ProgressPageModel::listEmptied() {
    if (gathering_) {
        if (tasks_.empty()) {
            return;
        }
        for (SyncTask& task : tasks_) {
            if (task.state == TaskState::kRunning) {
                task.state = TaskState::kCompleted;
                task.curItemCount = task.maxItemCount;
                updateRow(task);
            }
        }
        showCompletion();
        gathering_ = false;
        return;
    }
    EmailAgent* agent = sheet_.emailAgent();
    if (completionShown_ || agent == nullptr) {
        return;
    }
    bool mailDone = false;
    if (agent->isTrollComplete(mailDone) != nullptr || !mailDone) {
        return;
    }
    if (filesystemAgent_) {
        bool filesDone = false;
        if (filesystemAgent_->isTrollComplete(filesDone) != nullptr || !filesDone) {
            return;
        }
    }
    showCompletion();
    completionShown_ = true;
}

int ProgressPageModel::addRow(const TaskStatus& status) {
    SyncTask task;
    task.agentUrl = status.getAgentUrl();
    task.taskId = status.getTaskId();
    task.taskName = status.getTaskName().empty() ? task.taskId : status.getTaskName();
    task.cancelable = status.isCancelable();
    tasks_.push_back(std::move(task));
    const int row = static_cast<int>(tasks_.size()) - 1;
    updateRow(tasks_[row]);
    return row;
}

void ProgressPageModel::updateTask(int row, std::int64_t cur, std::int64_t max,
                                   std::int64_t remaining, std::u16string action) {
    SyncTask& task = tasks_[row];
    const int before = task.percent();
    SyncTask next = task;
    next.curItemCount = std::max<std::int64_t>(cur, 0);
    next.maxItemCount = std::max<std::int64_t>(max, 0);
    const int after = next.percent();
    task.state = TaskState::kRunning;
    if (after >= 100 || after - before > 90 || before - after > 90) {
        task.state = TaskState::kCompleted;
    }
    task.curItemCount = next.curItemCount;
    task.maxItemCount = next.maxItemCount;
    task.timeRemaining = remaining;
    task.currentAction = std::move(action);
    updateRow(task);
}

void ProgressPageModel::updateRow(SyncTask& task) {
    switch (task.state) {
    case TaskState::kRunning:
        task.barPercent = std::max(task.barPercent, task.percent());
        if (task.timeRemaining > 0) {
            task.remainingText = durationText(task.timeRemaining);
        }
        task.actionText = task.currentAction;
        break;
    case TaskState::kCompleted:
        task.remainingText = app::loadString(kCompleted);
        task.actionText.clear();
        break;
    case TaskState::kAborted:
        task.remainingText = app::loadString(kAborted);
        task.actionText.clear();
        break;
    }
}

void ProgressPageModel::updateSummary() {
    int running = 0;
    int withEstimate = 0;
    // A running task that has gathered nothing yet: the part done so far
    // would be the other tasks' alone (a file task done while no message is
    // in would be half of everything).
    bool notBegun = false;
    std::int64_t longest = 0;
    std::int64_t sum = 0;
    for (const SyncTask& task : tasks_) {
        if (task.state == TaskState::kRunning) {
            ++running;
            notBegun = notBegun || task.curItemCount <= 0;
            if (task.timeRemaining >= 0) {
                ++withEstimate;
                longest = std::max(longest, task.timeRemaining);
            }
        }
        // What the row shows: a finished task is whole even when its last
        // count fell short of its total.
        sum += task.state == TaskState::kCompleted ? 100 : task.barPercent;
    }
    int value = 0;
    if (running > 0) {
        if (!notBegun) {
            const int average = clampPercent(sum / static_cast<std::int64_t>(tasks_.size()));
            shownPercent_ = std::max(shownPercent_, average);
        }
        const bool estimated = withEstimate == running && longest > 0;
        if (shownPercent_ == 0 && (notBegun || !estimated)) {
            summary_ = app::loadString(kStarting);
        } else if (estimated) {
            summary_ = app::loadString(kCompleted) + u": " + number(shownPercent_) + u"%" +
                       app::loadString(kEstimate) + durationText(longest);
        } else {
            summary_ = app::loadString(kCompleted) + u": " + number(shownPercent_) + u"%";
        }
        value = shownPercent_;
    } else {
        summary_.clear();
        value = clampPercent(sum);
    }
    overall_ = std::max(overall_, value);
}

void ProgressPageModel::showCompletion() {
    overall_ = 100;
    summary_ = app::loadString(kOperationComplete);
    buttons_ = kBackButton | kNextButton;
    cancelEnabled_ = true;
    finished_ = true;
    sheet_.bringBack();
}

bool ProgressPageModel::stopEnabled() const {
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [](const SyncTask& t) { return t.state == TaskState::kRunning; });
}

void ProgressPageModel::stop() {
    VovavAroziProxy* proxy = sheet_.proxy();
    if (proxy == nullptr) {
        return;
    }
    // By index: a report below may run a nested poll that changes the rows.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        const std::u16string url = tasks_[i].agentUrl;
        const std::u16string id = tasks_[i].taskId;
        if (vestrel::BaseError* error = proxy->setAgentTaskState(url, id, kStopTask)) {
            sheet_.host().report(new app::DMUI_CError(kErrorStopping, error));
        } else if (i < tasks_.size()) {
            tasks_[i].state = TaskState::kAborted;
            updateRow(tasks_[i]);
        }
    }
    // The screen enables Cancel once it shows the folders page.
    sheet_.showFoldersPage();
}

} // namespace orvane::wizard
