#pragma once

// A window for the legend flow tests: records what the flow shows, keeps
// the messages the seekers post until the test's window thread handles
// them, and holds seekers in their pause on request.

#include "orvane/app/LegendFlow.h"
#include "orvane/app/LegendView.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/Ref.h>

namespace orvane::app::testing {

inline std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// What the panes would read of a part: the active noun, the counts and
// the first noun of every list.
inline std::string describe(const LegendData& data) {
    std::string text = data.getActiveNoun() ? narrow(data.getActiveNoun()->getURL()) : "-";
    const char* const names[] = {" m=", " f=", " p="};
    for (int i = 0; i < 3; ++i) {
        const LegendNounList& list = data.lists[i];
        text += names[i] + std::to_string(list.count);
        if (!list.nouns().empty()) {
            text += ":" + narrow(list.nouns().front()->getName());
        } else if (list.packed && !list.packed->empty()) {
            // Nouns held packed, as a seeker takes further parts.
            text += ":" + list.packed->front().stringMember(kNameKey).value_or("");
        }
    }
    return text;
}

class FakeLegendView : public LegendView {
public:
    void clearPanes() override { events.push_back("clear"); }
    vestrel::BaseError* showLegendDataInPanes() override {
        auto lock = flow->lock();
        events.push_back("first " + describe(flow->firstData()));
        if (onShow) {
            onShow();
        }
        return paneError.get();
    }
    vestrel::BaseError* showMoreLegendDataInPanes() override {
        auto lock = flow->lock();
        events.push_back("more " + describe(flow->moreData()));
        if (onShow) {
            onShow();
        }
        return paneError.get();
    }
    void showNounInCombo(BaseNoun* noun, bool remember) override {
        events.push_back("combo " + narrow(noun->getName()) + (remember ? " remember" : ""));
    }
    void startProgress(int range) override {
        events.push_back("start " + std::to_string(range));
        positions.push_back(0);
    }
    void setProgressPos(int position) override { positions.push_back(position); }
    void hideProgress() override { events.push_back("hide"); }
    void report(vestrel::BaseError* error) override {
        events.push_back("report " + narrow(error->getId()) +
                         (error->isDisplayable() ? "" : " hidden"));
        reported.push_back(vestrel::Ref<vestrel::BaseError>::retain(error));
    }
    // A step runs at once, unless steps are held for the test to run.
    void afterDelay(std::chrono::milliseconds delay, std::function<void()> step) override {
        pauses.push_back(delay.count());
        if (holdSteps) {
            heldSteps.push_back(std::move(step));
        } else {
            step();
        }
    }

    // The shown parts only.
    std::vector<std::string> shown() const {
        std::vector<std::string> parts;
        for (const std::string& event : events) {
            if (event.starts_with("first ") || event.starts_with("more ")) {
                parts.push_back(event);
            }
        }
        return parts;
    }

    LegendFlow* flow = nullptr;
    // Called while a part is shown, with the flow's lock held.
    std::function<void()> onShow;
    vestrel::Ref<vestrel::BaseError> paneError;
    std::vector<std::string> events;
    std::vector<int> positions;
    std::vector<long> pauses;
    bool holdSteps = false;
    std::vector<std::function<void()>> heldSteps;
    std::vector<vestrel::Ref<vestrel::BaseError>> reported;
};

struct Posted {
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
};

// The seekers' posts, in order, for the test's window thread.
class PostedMessages {
public:
    void post(std::uint32_t window, std::uint32_t message, std::uint64_t wParam) {
        std::lock_guard lock(lock_);
        windows_.push_back(window);
        waiting_.push_back(Posted{message, wParam});
        history_.push_back(Posted{message, wParam});
        arrived_.notify_all();
    }
    // The next unhandled message; none when nothing comes within the wait.
    std::optional<Posted> next(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
        std::unique_lock lock(lock_);
        if (!arrived_.wait_for(lock, wait, [this] { return !waiting_.empty(); })) {
            return std::nullopt;
        }
        Posted posted = waiting_.front();
        waiting_.pop_front();
        return posted;
    }
    // Every message posted so far by the seeker (0: the error messages).
    std::vector<std::uint32_t> postedBy(std::uint64_t seeker) const {
        std::lock_guard lock(lock_);
        std::vector<std::uint32_t> messages;
        for (const Posted& posted : history_) {
            if (posted.wParam == seeker) {
                messages.push_back(posted.message);
            }
        }
        return messages;
    }
    std::vector<Posted> history() const {
        std::lock_guard lock(lock_);
        return history_;
    }
    std::vector<std::uint32_t> windows() const {
        std::lock_guard lock(lock_);
        return windows_;
    }

private:
    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<Posted> waiting_;
    std::vector<Posted> history_;
    std::vector<std::uint32_t> windows_;
};

// Where seekers stop after a part: open lets them through; held, they wait
// in it until it opens again.
class PauseGate {
public:
    void pause() {
        std::unique_lock lock(lock_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    void hold() {
        std::lock_guard lock(lock_);
        open_ = false;
    }
    void open() {
        std::lock_guard lock(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // True once count seekers wait in the pause.
    bool awaitWaiting(int count, std::chrono::milliseconds wait = std::chrono::seconds(20)) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, wait, [&] { return waiting_ >= count; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
};

// Hands the next posted message to the flow's handler, as the frame's
// window does, waiting for one at most `wait`; returns the message.
inline std::optional<Posted>
dispatchNext(PostedMessages& messages, LegendFlow& flow,
             std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    std::optional<Posted> posted = messages.next(wait);
    if (!posted) {
        return posted;
    }
    flow.handleMessage(posted->message, posted->wParam);
    return posted;
}

// Handles messages until one with the message number arrived (and was
// handled); false when none came in time.
inline bool dispatchUntil(PostedMessages& messages, LegendFlow& flow, std::uint32_t message) {
    while (std::optional<Posted> posted = dispatchNext(messages, flow)) {
        if (posted->message == message) {
            return true;
        }
    }
    return false;
}

} // namespace orvane::app::testing
