#pragma once

// The gathering page: starts the agents' gathering, polls the server's task
// list (every second once it counts) and keeps one row per task, an overall percentage with
// an estimate, and the Stop button.

#include "orvane/model/TaskStatus.h"
#include "orvane/server/FilesystemAgent.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvane::wizard {

class WizardSheetModel;

enum class TaskState { kRunning = 1, kCompleted = 2, kAborted = 4 };

// One task row.
struct SyncTask {
    std::u16string agentUrl;
    std::u16string taskId;
    std::u16string taskName;
    std::int64_t curItemCount = 0;
    std::int64_t maxItemCount = 0;
    TaskState state = TaskState::kRunning;
    std::int64_t timeRemaining = 0;
    std::u16string currentAction = u"Starting...";
    bool cancelable = false;
    // What the row shows: its bar never goes back.
    int barPercent = 0;
    std::u16string remainingText;
    std::u16string actionText;

    // 0 to 100; a count that is missing, negative or over the maximum
    // cannot push it outside.
    int percent() const;
};

class ProgressPageModel {
public:
    explicit ProgressPageModel(WizardSheetModel& sheet) : sheet_(sheet) {}

    // Starts the gathering and resets the rows.
    void activate();
    // One tick of the one-second timer.
    void poll();
    // Asks every task to stop, then asks for the folders page.
    void stop();
    // The server changed: forget the file agent of the old one.
    void dropAgents();

    const std::vector<SyncTask>& tasks() const { return tasks_; }
    bool gathering() const { return gathering_; }
    // The completion is on show: Back and Next are offered.
    bool finished() const { return finished_; }
    const std::u16string& summaryText() const { return summary_; }
    int overallPercent() const { return overall_; }
    // Some task has counted its items or ended, or the gathering ended: the
    // progress has something to show.
    bool counted() const;
    int buttons() const { return buttons_; }
    bool cancelEnabled() const { return cancelEnabled_; }
    bool stopEnabled() const;

private:
    void reportOnce(vestrel::BaseError* error);
    bool handleErrors(const TaskStatusList& list);
    void updateRows(const TaskStatusList& list);
    void listEmptied();
    int addRow(const TaskStatus& status);
    void updateTask(int row, std::int64_t cur, std::int64_t max, std::int64_t remaining,
                    std::u16string action);
    void updateRow(SyncTask& task);
    void updateSummary();
    void showCompletion();

    WizardSheetModel& sheet_;
    std::unique_ptr<FilesystemAgent> filesystemAgent_;
    std::vector<SyncTask> tasks_;
    bool gathering_ = false;
    bool completionShown_ = false;
    bool finished_ = false;
    bool errorShowing_ = false;
    bool notAliveReported_ = false;
    // Agent URL, task id and error id of every task error reported since
    // activation.
    std::set<std::u16string> reportedErrors_;
    int shownPercent_ = 0;
    int overall_ = 0;
    std::u16string summary_;
    int buttons_ = 0;
    bool cancelEnabled_ = true;
};

} // namespace orvane::wizard
