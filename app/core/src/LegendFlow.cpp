#include "orvane/app/LegendFlow.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/ErrorQueue.h"
#include "orvane/app/HeapTrim.h"
#include "orvane/app/PartReleaser.h"
#include "orvane/app/RowStore.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <optional>
#include <orvane/app/LegendView.h>
#include <orvane/model/LegendDataProcessor.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vestrel/ReleasePool.h>

namespace orvane::app {

namespace {
constexpr int kConnectErrorId = 32828;
constexpr int kGatherErrorId = 32859;
constexpr int kFirstProgress = 10;
constexpr int kProgressStep = 10;
constexpr int kMoreProgressLimit = 80;
constexpr int kFullProgress = 100;
// Seekers run below the window thread.
constexpr int kSeekerNice = 5;

struct Part {
    std::uint32_t seeker = 0;
    bool first = false;
    std::unique_ptr<LegendData> data;
    LegendItems items;
};
} // namespace

// Everything the seekers share with the window thread. It outlives the
// flow while seekers hold it.
struct LegendFlowState {
    LegendFlowHooks hooks;
    // Guards the queued parts and the two copies being shown. Recursive
    // because the panes and the combo read the copies through the flow
    // while a part is being shown.
    mutable std::recursive_mutex dataLock;
    std::deque<Part> parts;
    // Signalled under dataLock when the window takes or drops parts, when a
    // newer seeker starts and when the flow closes.
    std::condition_variable_any partsTaken;
    LegendData firstData;
    std::unique_ptr<LegendData> moreData = std::make_unique<LegendData>();
    // The rows of the part being shown, made by its seeker; the panes take
    // them while the part is shown.
    LegendItems readyItems;
    ErrorQueue errors;
    PartReleaser releaser;

    std::atomic<std::uint32_t> window{0};
    std::atomic<std::uint32_t> newestSeeker{0};
    std::atomic<std::uint32_t> shownSeeker{0};
    std::atomic<bool> busy{false};
    std::atomic<bool> following{true};
    std::atomic<bool> closing{false};

    mutable std::mutex runningLock;
    mutable std::condition_variable runningChanged;
    int running = 0;

    void post(std::uint32_t message, std::uint64_t wParam) {
        const std::uint32_t target = window.load();
        if (target != 0) {
            hooks.post(target, message, wParam);
        }
    }

    // A part of the seeker for the window thread, or stop when the seeker
    // is no longer the newest one. The seeker fetches the next part while
    // the window shows this one, and stores it once this one is shown.
    void handOver(std::uint32_t seeker, bool first, bool& stop, const LegendData& data) {
        if (!first) {
            awaitWindow(seeker);
        }
        stop = closing.load();
        if (stop) {
            return;
        }
        // A further part that nobody will show is dropped; the fetch goes on.
        if (!first && !following.load() && shownSeeker.load() != seeker) {
            return;
        }
        if (newestSeeker.load() != seeker) {
            stop = true;
            return;
        }
        auto copy = std::make_unique<LegendData>(data);
        // Made here, so that the window thread only moves the rows in.
        LegendItems items = makeLegendItems(data);
        {
            std::lock_guard lock(dataLock);
            parts.push_back(Part{seeker, first, std::move(copy), std::move(items)});
        }
        post(first ? kLegendDataMessage : kLegendProgressMessage, seeker);
        if (hooks.seekerHold) {
            hooks.seekerHold();
        }
    }

    // The window thread keeps up with the seeker: once partsAhead of its
    // parts wait in the queue, the seeker waits until the window takes one
    // (the window holds dataLock while it shows one, which the next store
    // needs), it is superseded or the flow closes. A window slower than
    // windowWait does not hold up the fetch; its parts wait in the queue.
    void awaitWindow(std::uint32_t seeker) {
        std::unique_lock lock(dataLock);
        partsTaken.wait_for(lock, hooks.windowWait, [&] {
            return closing.load() || window.load() == 0 || newestSeeker.load() != seeker ||
                   static_cast<std::size_t>(
                       std::count_if(parts.begin(), parts.end(), [seeker](const Part& part) {
                           return part.seeker == seeker;
                       })) < hooks.partsAhead;
        });
    }

    // Wakes the seekers waiting for the window, which then look again.
    void wakeSeekers() {
        std::lock_guard lock(dataLock);
        partsTaken.notify_all();
    }

    // The oldest queued part of the seeker and kind. A superseded seeker's
    // parts are dropped, also those it queued while a newer seeker was
    // being started; so its data is never shown. Under dataLock.
    std::optional<Part> takePart(std::uint32_t seeker, bool first) {
        const std::uint32_t newest = newestSeeker.load();
        std::erase_if(parts, [newest](const Part& part) { return part.seeker != newest; });
        // The waiting seekers look once the window releases dataLock.
        partsTaken.notify_all();
        auto found = std::find_if(parts.begin(), parts.end(), [&](const Part& part) {
            return part.seeker == seeker && part.first == first;
        });
        if (found == parts.end()) {
            return std::nullopt;
        }
        Part part = std::move(*found);
        parts.erase(found);
        return part;
    }

    void seekerStarted() {
        std::lock_guard lock(runningLock);
        ++running;
    }
    void seekerEnded() {
        std::lock_guard lock(runningLock);
        --running;
        runningChanged.notify_all();
    }
};

namespace {

// One fetch on a thread of its own, with the flow as the server's
// processor of the parts.
class LegendDataSeeker : public LegendDataProcessor {
public:
    LegendDataSeeker(std::shared_ptr<LegendFlowState> state, vestrel::Ref<VovavAroziProxy> proxy,
                     std::uint32_t id)
        : state_(std::move(state)), proxy_(std::move(proxy)), id_(id) {}

    void run() {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kSeekerNice);
        vestrel::ReleasePool pool;
        vestrel::BaseError* error = nullptr;
        if (!proxy_) {
            error = new DMUI_CError(kConnectErrorId);
        } else if (vestrel::BaseError* fetchError = proxy_->getFullLegendData(this)) {
            error = new DMUI_CError(kGatherErrorId, fetchError);
            // The fetch's own error was reported already (legendDataDone);
            // an implementation-level one is not shown twice.
            if (fetchError->getSeverity() == vestrel::kSeverityImplement) {
                error->setDisplayable(false);
            }
        }
        if (error != nullptr && state_->window.load() != 0) {
            state_->errors.queueError(error);
            state_->post(kErrorQueuedMessage, 0);
        }
    }

    vestrel::BaseError* processLegendData(bool& stop, LegendData& data) override {
        state_->handOver(id_, true, stop, data);
        return nullptr;
    }
    vestrel::BaseError* processMoreLegendData(bool& stop, LegendData& data) override {
        state_->handOver(id_, false, stop, data);
        return nullptr;
    }
    vestrel::BaseError* finishLegendData() override {
        // A superseded seeker that got to its end leaves the newer fetch busy.
        if (state_->newestSeeker.load() == id_) {
            state_->busy = false;
        }
        state_->post(kLegendDoneMessage, id_);
        return nullptr;
    }
    void legendDataDone(vestrel::BaseError* error) override {
        if (error != nullptr) {
            error->report();
        }
    }
    // Rows are made of packed nouns: a big legend's messages never become
    // value cells only to be packed again.
    bool takesPackedNouns() const override { return true; }

private:
    std::shared_ptr<LegendFlowState> state_;
    vestrel::Ref<VovavAroziProxy> proxy_;
    std::uint32_t id_;
};

bool sameName(const BaseNoun* a, const BaseNoun* b) {
    return a != nullptr && b != nullptr && a->getName() == b->getName();
}

} // namespace

LegendFlowHooks LegendFlowHooks::system(std::function<vestrel::Ref<VovavAroziProxy>()> proxy) {
    LegendFlowHooks hooks;
    hooks.proxy = std::move(proxy);
    hooks.post = [](std::uint32_t window, std::uint32_t message, std::uint64_t wParam) {
        // A window that has gone drops the message, as the frame would.
        (void)platform::winmsg::postMessage(window, message, wParam, 0);
    };
    return hooks;
}

class LegendFlow::SignalObserver : public VovavAroziObserver {
public:
    explicit SignalObserver(LegendFlow* flow) : flow_(flow) {}
    void onSignal1() override {
        if (flow_ != nullptr) {
            flow_->onSignal1();
        }
    }
    // The catcher may keep the observer after the flow has gone; both live
    // on the window thread.
    void detach() { flow_ = nullptr; }

private:
    LegendFlow* flow_;
};

LegendFlow::LegendFlow(LegendView& view, std::uint32_t window, LegendFlowHooks hooks)
    : view_(view), state_(std::make_shared<LegendFlowState>()),
      observer_(vestrel::Ref<SignalObserver>::adopt(new SignalObserver(this))) {
    state_->hooks = std::move(hooks);
    state_->window = window;
}

LegendFlow::~LegendFlow() {
    observer_->detach();
    close(kExitWait);
}

VovavAroziObserver* LegendFlow::observer() const {
    return observer_.get();
}

bool LegendFlow::waitForSeekers(std::chrono::milliseconds wait) const {
    std::unique_lock lock(state_->runningLock);
    return state_->runningChanged.wait_for(lock, wait, [this] { return state_->running == 0; });
}

bool LegendFlow::close(std::chrono::milliseconds wait) {
    state_->closing = true;
    state_->window = 0;
    state_->wakeSeekers();
    return waitForSeekers(wait);
}

void LegendFlow::onSignal1() {
    if (state_->closing.load()) {
        return;
    }
    {
        std::lock_guard lock(state_->dataLock);
        if (!state_->following.load() && state_->shownSeeker.load() != 0 &&
            sameName(currentNoun_.get(), state_->firstData.getActiveNoun())) {
            missed_ = true;
            return;
        }
    }
    // Our own ids, never 0 ("no seeker").
    if (++lastSeekerId_ == 0) {
        lastSeekerId_ = 1;
    }
    const std::uint32_t id = lastSeekerId_;
    // Written before the seeker runs, so it finds its own id and every older
    // seeker another. busy is set before the thread runs so that a quick
    // fetch's end cannot be overtaken.
    state_->newestSeeker = id;
    state_->busy = true;
    state_->wakeSeekers();
    state_->seekerStarted();
    std::thread([state = state_, proxy = state_->hooks.proxy(), id]() mutable {
        {
            const RowStore::Making making;
            LegendDataSeeker seeker(state, std::move(proxy), id);
            seeker.run();
        }
        state->seekerEnded();
    }).detach();
    if (state_->following.load()) {
        view_.clearPanes();
    }
}

bool LegendFlow::handleMessage(std::uint32_t message, std::uint64_t wParam) {
    switch (message) {
    case kLegendDataMessage:
        onLegendData(wParam);
        return true;
    case kLegendProgressMessage:
        onLegendProgress(wParam);
        return true;
    case kLegendDoneMessage:
        onLegendComplete(wParam);
        return true;
    case kErrorQueuedMessage:
        onErrorQueued();
        return true;
    default:
        return false;
    }
}

void LegendFlow::onLegendData(std::uint64_t seekerId) {
    const auto seeker = static_cast<std::uint32_t>(seekerId);
    vestrel::BaseError* error = nullptr;
    {
        std::lock_guard lock(state_->dataLock);
        std::optional<Part> part = state_->takePart(seeker, true);
        if (!part) {
            return;
        }
        BaseNoun* active = part->data->getActiveNoun();
        // Not following, only the legend of the user's noun is shown; the
        // one on screen stays as it is.
        if (active != nullptr && !state_->following.load() &&
            !sameName(currentNoun_.get(), active)) {
            missed_ = true;
            return;
        }
        state_->firstData = *part->data;
        active = state_->firstData.getActiveNoun();
        if (active != nullptr) {
            state_->shownSeeker = seeker;
            if (active->getName().empty()) {
                view_.clearPanes();
            }
            shownNoun_ = vestrel::Ref<BaseNoun>::retain(active);
            view_.showNounInCombo(active, true);
        }
        ++runOut_;
        view_.startProgress(kFullProgress);
        progress_ = kFirstProgress;
        view_.setProgressPos(progress_);
        state_->readyItems = std::move(part->items);
        error = view_.showLegendDataInPanes();
        state_->readyItems = {};
    }
    if (error != nullptr) {
        view_.report(error);
    }
}

void LegendFlow::onLegendProgress(std::uint64_t seekerId) {
    const auto seeker = static_cast<std::uint32_t>(seekerId);
    vestrel::BaseError* error = nullptr;
    {
        std::lock_guard lock(state_->dataLock);
        std::optional<Part> part = state_->takePart(seeker, false);
        if (!part || (!state_->following.load() && seeker != state_->shownSeeker.load())) {
            return;
        }
        state_->releaser.release(std::exchange(state_->moreData, std::move(part->data)));
        if (progress_ < kMoreProgressLimit) {
            progress_ += kProgressStep;
            view_.setProgressPos(progress_);
        }
        state_->readyItems = std::move(part->items);
        error = view_.showMoreLegendDataInPanes();
        state_->readyItems = {};
    }
    if (error != nullptr) {
        view_.report(error);
    }
}

void LegendFlow::onLegendComplete(std::uint64_t seekerId) {
    const auto seeker = static_cast<std::uint32_t>(seekerId);
    if (seeker != state_->newestSeeker.load() ||
        (!state_->following.load() && seeker != state_->shownSeeker.load())) {
        return;
    }
    setCurrentNoun(nullptr);
    if (progress_ > 0) {
        runOutStep(++runOut_, progress_);
    }
    progress_ = 0;
    state_->shownSeeker = 0;
}

void LegendFlow::runOutStep(std::uint32_t runOut, int position) {
    if (runOut != runOut_) {
        return;
    }
    if (position > kFullProgress) {
        view_.hideProgress();
        HeapTrim::settle();
        return;
    }
    view_.setProgressPos(position);
    view_.afterDelay(kProgressStepPause,
                     [this, runOut, position] { runOutStep(runOut, position + kProgressStep); });
}

void LegendFlow::onErrorQueued() {
    // Taken under the queue's lock, shown after it is released.
    if (vestrel::Ref<vestrel::BaseError> error = state_->errors.takeNewest()) {
        view_.report(error.get());
    }
    state_->busy = false;
}

void LegendFlow::setCurrentNoun(BaseNoun* noun) {
    currentNoun_ = vestrel::Ref<BaseNoun>::retain(noun);
}

void LegendFlow::setFollowing(bool following) {
    const bool resumed = following && !state_->following.load();
    state_->following = following;
    if (!resumed || !std::exchange(missed_, false)) {
        return;
    }
    // The desktop told of an active item that was not shown; it will not
    // tell again while that item stays active, so its legend is fetched now.
    onSignal1();
}

bool LegendFlow::busy() const {
    return state_->busy.load();
}

std::unique_lock<std::recursive_mutex> LegendFlow::lock() const {
    return std::unique_lock(state_->dataLock);
}

const LegendData& LegendFlow::firstData() const {
    return state_->firstData;
}

const LegendData& LegendFlow::moreData() const {
    return *state_->moreData;
}

LegendItemList LegendFlow::takeReadyItems(int legend) {
    if (legend < 0 || legend >= static_cast<int>(state_->readyItems.lists.size())) {
        return {};
    }
    return std::exchange(state_->readyItems.lists[legend], {});
}

void LegendFlow::queueError(vestrel::BaseError* error) {
    state_->errors.queueError(error);
}

bool LegendFlow::hasRelatedNouns() const {
    std::lock_guard lock(state_->dataLock);
    const LegendData& data = state_->firstData;
    float levels = 0;
    int counts = 0;
    for (const LegendNounList& list : data.lists) {
        levels += list.level;
        counts += list.count;
    }
    if (levels == 0) {
        return false;
    }
    if (counts > 1) {
        return true;
    }
    const BaseNoun* active = data.getActiveNoun();
    if (active == nullptr) {
        return false;
    }
    for (const LegendNounList& list : data.lists) {
        if (list.count != 0) {
            return list.nouns().empty() || list.nouns().front()->getName() != active->getName();
        }
    }
    return true;
}

} // namespace orvane::app
