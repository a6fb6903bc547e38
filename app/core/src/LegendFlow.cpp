#include "orvane/app/LegendFlow.h"

#include "orvane/app/DMUI_CError.h"

#include <algorithm>
#include <optional>
#include <orvane/LegendDataProcessor.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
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
    LegendData data;
};
} // namespace

// Everything the seekers share with the window thread. It outlives the
// flow while seekers hold it.
struct LegendFlowState {
    LegendFlowHooks hooks;
    // Guards the parts, the two copies and errors. Recursive because the
    // panes and the combo read the copies while a part is being shown.
    mutable std::recursive_mutex dataLock;
    std::deque<Part> parts;
    LegendData firstData;
    LegendData moreData;
    ErrorQueue errors;

    std::atomic<std::uint32_t> window{0};
    std::atomic<std::uint32_t> newestSeeker{0};
    std::atomic<std::uint32_t> shownSeeker{0};
    std::atomic<bool> busy{false};
    std::atomic<bool> following{true};
    std::atomic<bool> closing{false};

    std::mutex runningLock;
    std::condition_variable runningChanged;
    int running = 0;
    std::uint32_t lastSeekerId = 0;

    // Our own ids: nonzero, never one still in use by a recent seeker.
    std::uint32_t nextSeekerId() {
        if (++lastSeekerId == 0) {
            lastSeekerId = 1;
        }
        return lastSeekerId;
    }

    void post(std::uint32_t message, std::uint64_t wParam) {
        const std::uint32_t target = window.load();
        if (target != 0) {
            hooks.post(target, message, wParam);
        }
    }

    // A part of this seeker, or stop when it is no longer the newest one.
    vestrel::BaseError* handOver(std::uint32_t seeker, bool first, bool& stop, LegendData& data) {
        stop = closing.load();
        if (stop) {
            return nullptr;
        }
        // A further part that nobody will show is dropped; the fetch goes on.
        if (!first && !following.load() && shownSeeker.load() != seeker) {
            return nullptr;
        }
        if (newestSeeker.load() != seeker) {
            stop = true;
            return nullptr;
        }
        {
            std::lock_guard lock(dataLock);
            parts.push_back(Part{seeker, first, data});
        }
        post(first ? kLegendDataMessage : kLegendProgressMessage, seeker);
        hooks.seekerPause(LegendFlow::kSeekerPause);
        return nullptr;
    }

    // The oldest queued part of the seeker and kind; none when the seeker's
    // part was already taken.
    std::optional<Part> takePart(std::uint32_t seeker, bool first) {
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
};

namespace {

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
        return state_->handOver(id_, true, stop, data);
    }
    vestrel::BaseError* processMoreLegendData(bool& stop, LegendData& data) override {
        return state_->handOver(id_, false, stop, data);
    }
    vestrel::BaseError* finishLegendData() override {
        state_->busy = false;
        state_->post(kLegendDoneMessage, id_);
        return nullptr;
    }
    void legendDataDone(vestrel::BaseError* error) override {
        if (error != nullptr) {
            error->report();
        }
    }

private:
    std::shared_ptr<LegendFlowState> state_;
    vestrel::Ref<VovavAroziProxy> proxy_;
    std::uint32_t id_;
};

bool sameName(BaseNoun* a, BaseNoun* b) {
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
    hooks.seekerPause = [](std::chrono::milliseconds duration) {
        std::this_thread::sleep_for(duration);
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
    // The catcher may keep the observer after the flow has gone.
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

VovavAroziObserver* LegendFlow::observer() const {
    return observer_.get();
}

LegendFlow::~LegendFlow() {
    observer_->detach();
    close(kExitWait);
}

bool LegendFlow::close(std::chrono::milliseconds wait) {
    state_->closing = true;
    state_->window = 0;
    std::unique_lock lock(state_->runningLock);
    return state_->runningChanged.wait_for(lock, wait, [this] { return state_->running == 0; });
}

void LegendFlow::onSignal1() {
    if (state_->closing.load()) {
        return;
    }
    {
        std::lock_guard lock(state_->dataLock);
        if (!state_->following.load() && state_->shownSeeker.load() != 0 &&
            sameName(currentNoun_.get(), state_->firstData.getActiveNoun())) {
            return;
        }
    }
    const std::uint32_t id = state_->nextSeekerId();
    // Written before the seeker runs, so it finds its own id and every older
    // seeker another.
    state_->newestSeeker = id;
    {
        std::lock_guard lock(state_->runningLock);
        ++state_->running;
    }
    std::thread([seeker = std::make_shared<LegendDataSeeker>(state_, state_->hooks.proxy(), id),
                 state = state_] {
        seeker->run();
        std::lock_guard lock(state->runningLock);
        --state->running;
        state->runningChanged.notify_all();
    }).detach();
    if (state_->following.load()) {
        view_.clearPanes();
    }
    state_->busy = true;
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
        state_->firstData = std::move(part->data);
        if (BaseNoun* active = state_->firstData.getActiveNoun()) {
            if (!state_->following.load() && !sameName(currentNoun_.get(), active)) {
                return;
            }
            state_->shownSeeker = seeker;
            if (active->getName().empty()) {
                view_.clearPanes();
            }
            shownNoun_ = vestrel::Ref<BaseNoun>::retain(active);
            view_.showNounInCombo(active, true);
        }
        view_.startProgress(kFullProgress);
        progress_ = kFirstProgress;
        view_.setProgressPos(progress_);
        error = view_.showLegendDataInPanes();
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
        state_->moreData = std::move(part->data);
        if (progress_ < kMoreProgressLimit) {
            progress_ += kProgressStep;
            view_.setProgressPos(progress_);
        }
        error = view_.showMoreLegendDataInPanes();
    }
    if (error != nullptr) {
        view_.report(error);
    }
}

void LegendFlow::onLegendComplete(std::uint64_t seekerId) {
    if (!state_->following.load() && seekerId != state_->shownSeeker.load()) {
        return;
    }
    setCurrentNoun(nullptr);
    if (progress_ > 0) {
        for (int position = progress_; position <= kFullProgress; position += kProgressStep) {
            view_.setProgressPos(position);
            view_.pause(kProgressStepPause);
        }
        view_.hideProgress();
    }
    progress_ = 0;
    state_->shownSeeker = 0;
}

void LegendFlow::onErrorQueued() {
    // Taken under the queue's lock; shown after it is released.
    if (vestrel::Ref<vestrel::BaseError> error = state_->errors.takeNewest()) {
        view_.report(error.get());
    }
    state_->busy = false;
}

void LegendFlow::setCurrentNoun(BaseNoun* noun) {
    currentNoun_ = vestrel::Ref<BaseNoun>::retain(noun);
}

void LegendFlow::setFollowing(bool following) {
    state_->following = following;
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
    return state_->moreData;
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
    BaseNoun* active = data.getActiveNoun();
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
