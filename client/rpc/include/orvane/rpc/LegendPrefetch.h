#pragma once

// Further legend parts asked for and read ahead of their use. A thread of
// its own sends each part's request as soon as the answer before it has
// come, taking the request out of that answer's text, so that the server
// works out the next part while another thread reads this answer and the
// caller takes in the one before. The caller takes an answer only for the
// request it found in the answer before: a request taken wrongly out of
// the text costs a call, never a part.

#include "orvane/model/XmlRpcValue.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace orvane {

class LegendPrefetch {
public:
    // The body of the answer to a further part's request; false when the
    // call failed.
    using Fetch = std::function<bool(const std::u16string& request, std::string& body)>;
    // The answer's value read out of its body; false when it cannot be.
    using Read = std::function<bool(const std::string& body, XmlRpcValue& value)>;
    // An answer taken: its value when it was read, else its body (a
    // reading that failed is the caller's to do again and report); neither
    // when its call failed, which the caller makes again and reports.
    struct Taken {
        bool fetched = false;
        std::optional<XmlRpcValue> value;
        std::string body;
    };
    // Answers fetched and not yet taken, at most: the caller's part, the
    // one being read and the one the server works on overlap; a legend left
    // early costs the server no more than this many parts.
    static constexpr std::size_t kAhead = 3;

    // Starts fetching at the request.
    LegendPrefetch(Fetch fetch, Read read, std::u16string first);
    // Waits for the call and the reading under way, if any.
    ~LegendPrefetch();
    LegendPrefetch(const LegendPrefetch&) = delete;
    LegendPrefetch& operator=(const LegendPrefetch&) = delete;

    // The answer to the request, waiting for it; the fetch goes on from
    // this request when it had gone another way.
    Taken take(const std::u16string& request);

    // The request of the part after the answer's, as its text carries it;
    // nothing when the text carries none, or none this reading is sure of.
    static std::optional<std::u16string> nextRequestIn(std::string_view body);

private:
    struct Answer {
        std::u16string request;
        std::string body;
        bool fetched = false;
        bool reading = false;
        bool read = false;
        std::optional<XmlRpcValue> value;
    };
    void fetchAhead();
    void readAhead();
    bool comesNext(const std::u16string& request) const;
    // The first answer fetched and not yet read, or null.
    std::shared_ptr<Answer> unread() const;

    Fetch fetch_;
    Read read_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Answer>> answers_;
    // The request to fetch next (empty: none), and the one being fetched.
    std::u16string next_;
    std::optional<std::u16string> fetching_;
    // Counts the restarts: an answer fetched before one is dropped.
    unsigned restarts_ = 0;
    bool stopping_ = false;
    std::thread fetcher_;
    std::thread reader_;
};

} // namespace orvane
