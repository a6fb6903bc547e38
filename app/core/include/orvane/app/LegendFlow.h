#pragma once

#include "orvane/app/LegendItems.h"
#include "orvane/app/LegendView.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <orvane/model/LegendData.h>
#include <orvane/model/VovavAroziObserver.h>
#include <orvane/server/VovavAroziProxy.h>
#include <vestrel/BaseError.h>
#include <vestrel/Ref.h>

namespace orvane::app {

// Messages the seekers post to the frame's window (lParam 0).
inline constexpr std::uint32_t kLegendProgressMessage = 1027;
inline constexpr std::uint32_t kErrorQueuedMessage = 1028;
inline constexpr std::uint32_t kLegendDataMessage = 1030;
inline constexpr std::uint32_t kLegendDoneMessage = 1032;

// How the flow reaches the world outside the window thread.
struct LegendFlowHooks {
    // The connection's proxy at the time a seeker starts (may be null).
    std::function<vestrel::Ref<VovavAroziProxy>()> proxy;
    // Posts a message to a window from a seeker thread.
    std::function<void(std::uint32_t window, std::uint32_t message, std::uint64_t wParam)> post;
    // How many of its parts a seeker hands over before the window thread
    // has taken them: it fetches on meanwhile, and waits only once that
    // many wait in the queue, so that the fetch never waits for a window
    // that keeps up.
    std::size_t partsAhead = 4;
    // The longest a seeker waits for the window thread to take its parts
    // before it hands over the next one; later parts queue up in order
    // behind a slow window.
    std::chrono::milliseconds windowWait{100};
    // When set, called on the seeker after each part it handed over, before
    // it waits for the window (tests hold seekers here).
    std::function<void()> seekerHold;

    // Posts through the message layer.
    static LegendFlowHooks system(std::function<vestrel::Ref<VovavAroziProxy>()> proxy);
};

struct LegendFlowState;

// The legend data flow: every kind-1 signal starts a seeker thread that
// fetches the legend of the server's active noun and hands the parts to the
// window thread through a queue, one posted message per part. Only the
// newest seeker's parts are shown; older ones stop at their next part and
// whatever they left queued is dropped. Seekers hold the flow's shared state
// and their own proxy reference, never the frame, so a reconnect or closing
// the frame under a running fetch is safe.
class LegendFlow {
public:
    static constexpr std::chrono::milliseconds kProgressStepPause{10};
    static constexpr std::chrono::seconds kExitWait{5};

    // window: the frame's window, which the seekers post to.
    LegendFlow(LegendView& view, std::uint32_t window, LegendFlowHooks hooks);
    // Closes and waits for the seekers, at most kExitWait.
    ~LegendFlow();
    LegendFlow(const LegendFlow&) = delete;
    LegendFlow& operator=(const LegendFlow&) = delete;

    // The observer to register with the catcher: its kind-1 callback is
    // onSignal1.
    VovavAroziObserver* observer() const;

    // Starts a seeker unless the user's own noun is being shown.
    void onSignal1();
    // The window's handlers of 1030, 1027, 1032 (wParam the seeker's id) and
    // 1028.
    void onLegendData(std::uint64_t seekerId);
    void onLegendProgress(std::uint64_t seekerId);
    void onLegendComplete(std::uint64_t seekerId);
    void onErrorQueued();
    // Hands one of the four messages above to its handler; false for any
    // other message.
    bool handleMessage(std::uint32_t message, std::uint64_t wParam);

    // The user's noun; keeps a reference, null clears.
    void setCurrentNoun(BaseNoun* noun);
    BaseNoun* currentNoun() const { return currentNoun_.get(); }
    // Following again after a pause fetches at once the legend of the item
    // that became active meanwhile, if one did.
    void setFollowing(bool following);
    // While not following, the legend of another active item was passed over.
    bool missedActiveNoun() const { return missed_; }
    // A fetch is running.
    bool busy() const;
    int progress() const { return progress_; }
    // The first part and the further part being shown, for the panes; read
    // them under lock().
    std::unique_lock<std::recursive_mutex> lock() const;
    const LegendData& firstData() const;
    const LegendData& moreData() const;
    // The rows of legend index of the part being shown, made by its seeker;
    // each list's rows are handed out once, while the part is shown.
    LegendItemList takeReadyItems(int legend);
    // The active noun of the first part last shown.
    BaseNoun* shownNoun() const { return shownNoun_.get(); }
    // The noun the person works with: the user's own while one is set,
    // else the one the shown legend belongs to; null before either.
    BaseNoun* activeNoun() const { return currentNoun_ ? currentNoun_.get() : shownNoun_.get(); }
    // Whether the shown legend is worth remembering in the recent-noun combo.
    bool hasRelatedNouns() const;
    // Keeps a reference; the window shows it on the next 1028, newest first.
    void queueError(vestrel::BaseError* error);

    // Waits until no seeker runs or the time is up; true when none runs.
    bool waitForSeekers(std::chrono::milliseconds wait) const;
    // Every running seeker stops at its next part and posts nothing more;
    // then waits for them as waitForSeekers does.
    bool close(std::chrono::milliseconds wait);

private:
    class SignalObserver;

    LegendView& view_;
    std::shared_ptr<LegendFlowState> state_;
    vestrel::Ref<SignalObserver> observer_;
    vestrel::Ref<BaseNoun> currentNoun_;
    vestrel::Ref<BaseNoun> shownNoun_;
    // One step of the progress run-out, unless a newer legend took the bar.
    void runOutStep(std::uint32_t runOut, int position);

    std::uint32_t lastSeekerId_ = 0;
    // While not following, a signal or a legend was passed over.
    bool missed_ = false;
    int progress_ = 0;
    // Counts the run-outs; a legend shown meanwhile ends the running one.
    std::uint32_t runOut_ = 0;
};

} // namespace orvane::app
