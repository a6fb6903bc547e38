#include "orvane/rpc/LegendPrefetch.h"

#include "orvane/model/WireText.h"

#include <utility>

namespace orvane {

namespace {

// The text after the prefix, where text continues with it.
std::optional<std::string_view> after(std::string_view text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    return text.substr(prefix.size());
}

std::string_view skipSpace(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

} // namespace

LegendPrefetch::LegendPrefetch(Fetch fetch, Read read, std::u16string first)
    : fetch_(std::move(fetch)), read_(std::move(read)), next_(std::move(first)) {
    fetcher_ = std::thread([this] { fetchAhead(); });
    reader_ = std::thread([this] { readAhead(); });
}

LegendPrefetch::~LegendPrefetch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    fetcher_.join();
    reader_.join();
}

void LegendPrefetch::fetchAhead() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock,
                      [this] { return stopping_ || (!next_.empty() && answers_.size() < kAhead); });
        if (stopping_) {
            return;
        }
        auto answer = std::make_shared<Answer>();
        answer->request = std::exchange(next_, {});
        fetching_ = answer->request;
        const unsigned restarts = restarts_;
        lock.unlock();
        answer->fetched = fetch_(answer->request, answer->body);
        std::optional<std::u16string> following =
            answer->fetched ? nextRequestIn(answer->body) : std::nullopt;
        lock.lock();
        fetching_.reset();
        if (restarts == restarts_) {
            // After a failed call the fetch rests until the caller asks again.
            next_ = following.value_or(std::u16string{});
            answers_.push_back(std::move(answer));
        }
        changed_.notify_all();
    }
}

std::shared_ptr<LegendPrefetch::Answer> LegendPrefetch::unread() const {
    for (const std::shared_ptr<Answer>& answer : answers_) {
        if (answer->fetched && !answer->read && !answer->reading) {
            return answer;
        }
    }
    return nullptr;
}

void LegendPrefetch::readAhead() {
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Answer> answer;
        changed_.wait(lock, [&] { return stopping_ || (answer = unread()) != nullptr; });
        if (stopping_) {
            return;
        }
        answer->reading = true;
        lock.unlock();
        // Only this thread touches an answer being read; a restart may drop
        // it from the queue meanwhile, and then the reading is for nothing.
        XmlRpcValue value;
        const bool read = read_(answer->body, value);
        if (read) {
            std::string().swap(answer->body);
        }
        lock.lock();
        answer->reading = false;
        answer->read = true;
        if (read) {
            answer->value = std::move(value);
        }
        changed_.notify_all();
    }
}

bool LegendPrefetch::comesNext(const std::u16string& request) const {
    if (!answers_.empty()) {
        return answers_.front()->request == request;
    }
    return fetching_ ? *fetching_ == request : next_ == request;
}

LegendPrefetch::Taken LegendPrefetch::take(const std::u16string& request) {
    std::unique_lock lock(mutex_);
    if (!comesNext(request)) {
        answers_.clear();
        ++restarts_;
        next_ = request;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] {
        return !answers_.empty() && (answers_.front()->read || !answers_.front()->fetched);
    });
    const std::shared_ptr<Answer> answer = std::move(answers_.front());
    answers_.pop_front();
    changed_.notify_all();
    return Taken{answer->fetched, std::move(answer->value), std::move(answer->body)};
}

std::optional<std::u16string> LegendPrefetch::nextRequestIn(std::string_view body) {
    // The legend's own member is the struct's last: a noun's member of the
    // same name comes before it.
    constexpr std::string_view kName = "<name>HasMoreData</name>";
    const std::size_t at = body.rfind(kName);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::string_view> value =
        after(skipSpace(body.substr(at + kName.size())), "<value>");
    if (!value) {
        return std::nullopt;
    }
    std::string_view text = *value;
    std::string_view end = "</value>";
    if (const std::optional<std::string_view> typed = after(skipSpace(text), "<string>")) {
        text = *typed;
        end = "</string>";
    } else if (after(skipSpace(text), "<string/>")) {
        return std::u16string{};
    }
    const std::size_t stop = text.find('<');
    if (stop == std::string_view::npos || text.substr(stop, end.size()) != end) {
        return std::nullopt;
    }
    text = text.substr(0, stop);
    // Escaped characters are left to the answer's reader.
    if (text.find('&') != std::string_view::npos) {
        return std::nullopt;
    }
    return fromCarriedUtf8(text);
}

} // namespace orvane
